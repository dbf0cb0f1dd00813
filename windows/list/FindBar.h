// The find bar under the record list (Edit, Find, Ctrl+F): a text field whose text filters the
// list as it is typed, and a button that closes it. Escape in the field clears the text and
// closes the bar; the list then shows every row again.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class CFindBar : public QWidget {
    Q_OBJECT

public:
    explicit CFindBar(QWidget* parent);

    // Shows the bar with the focus in its field, the text selected.
    void Open();
    // Clears the text and hides the bar.
    void Close();
    QString GetText() const;

signals:
    void TextChanged(const QString& text);
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_text;
    QToolButton* m_close;
};
