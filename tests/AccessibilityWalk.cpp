/*
 * Walks a live Qt window or dialog and returns plain text faults about what assistive technology
 * can read in it and where its keys lead. The reading check compares the text each visible widget
 * shows with what its QAccessible interface reports. The keyboard check presses real keys through
 * QTest and watches focus, current tab and shortcut events, so the dialog has to be the active
 * window first. Both go through the pages of the tab widgets in sight and prefix a fault with the
 * title of its page. The checks share the window's focus and current tab as state, so a step that
 * moves them puts them back for the next one.
 */
#include "tests/AccessibilityWalk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QShortcutEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

#include <functional>
#include <map>

namespace {

using Faults = std::vector<std::string>;

// Rows of an item view looked at, and accessible children read, at most: the rows in sight
// are far fewer.
constexpr int kMaxRows = 2000;
constexpr int kMaxChildren = 20000;

// The text as shown: "&&" is an ampersand, a single "&" marks the mnemonic and is not shown.
QString WithoutMnemonic(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps over the marker and takes the character after it unseen, so "Save && E&xit"
        // becomes "Save & Exit". An ampersand that ends the text has nothing to mark and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Names a widget in a fault line by class, object name and raw text, with the mnemonic marker left
// in, for example: QPushButton okButton "&OK". Parts that are empty are left out.
QString Describe(const QWidget* widget)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        text = group->title();
    QString description = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        description += QLatin1Char(' ') + widget->objectName();
    if (!text.isEmpty())
        description += QLatin1Char(' ') + Quoted(text);
    return description;
}

void Add(Faults& faults, const QString& fault)
{
    faults.push_back(fault.toStdString());
}

// The interface belongs to Qt's accessibility cache, so callers must not delete it. It is null
// when Qt has none for the widget, which callers have to test.
QAccessibleInterface* InterfaceOf(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

// The widgets of the window that are in sight now, the window first.
QList<QWidget*> VisibleWidgets(QWidget& window)
{
    QList<QWidget*> widgets{&window};
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // isVisible is false for a widget on a tab page that is not current, so the result changes
        // as pages are turned and must be fetched again after each turn. The window() test drops
        // children that are windows of their own, such as popups.
        if (widget->isVisible() && widget->window() == &window)
            widgets.push_back(widget);
    }
    return widgets;
}

// Runs visit once for each page of each tab widget in sight (with its tab's text), or once
// (with no text) when there is none; the tabs shown before are shown again after.
void ForEachPage(QWidget& window, const std::function<void(const QString&)>& visit)
{
    // The list is complete before the first page is turned, because turning pages changes which
    // widgets are visible.
    QList<QTabWidget*> tabs;
    for (QWidget* widget : VisibleWidgets(window)) {
        if (auto* tab = qobject_cast<QTabWidget*>(widget))
            tabs.push_back(tab);
    }
    if (tabs.isEmpty()) {
        visit(QString());
        return;
    }
    // Each tab widget is turned by itself while the others stay on their page: one with three tabs
    // and one with two give five visits, not six combinations.
    for (QTabWidget* tab : tabs) {
        const int shown = tab->currentIndex();
        for (int i = 0; i < tab->count(); ++i) {
            tab->setCurrentIndex(i);
            visit(WithoutMnemonic(tab->tabText(i)));
        }
        tab->setCurrentIndex(shown);
    }
}

// Faults of one page, each line prefixed with the page's tab.
Faults OnPage(const QString& page, const Faults& faults)
{
    // A fault "x" found on the page "General" becomes "[General] x"; with no page text it stays
    // "x".
    Faults named;
    for (const std::string& fault : faults)
        named.push_back(page.isEmpty() ? fault : "[" + page.toStdString() + "] " + fault);
    return named;
}

void Append(Faults& to, const Faults& faults)
{
    to.insert(to.end(), faults.begin(), faults.end());
}

// --- What a screen reader reads ---

QString ShownText(const QLabel& label)
{
    // Gives the text as the user sees it: markup is reduced to plain text with Qt's own rich text
    // guess for AutoText, and the mnemonic marker is removed just for a label with a buddy, since
    // QLabel draws "&" literally without one.
    QString text = label.text();
    if (label.textFormat() == Qt::RichText ||
        (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    return label.buddy() ? WithoutMnemonic(text) : text;
}

// Collects depth first. The budget is passed by reference, so it limits the whole subtree and not
// each level; once it reaches zero, the loops at all depths end.
void CollectNames(QAccessibleInterface* iface, QSet<QString>& names, int& budget)
{
    for (int i = 0; i < iface->childCount() && budget > 0; ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child)
            continue;
        --budget;
        names.insert(child->text(QAccessible::Name));
        CollectNames(child, names, budget);
    }
}

// The result is a set, so order, depth and repetition are lost: a check against it can tell that a
// text is exposed somewhere below the interface, but not where or how often.
QSet<QString> ChildNames(QAccessibleInterface* iface)
{
    QSet<QString> names;
    int budget = kMaxChildren;
    CollectNames(iface, names, budget);
    return names;
}

// The text of the label whose buddy the widget is; Qt reads a blank label as it.
QString CaptionOf(const QWidget& widget)
{
    // Searches the direct children of the widget's parent, so the widget must have a parent and a
    // label elsewhere in the window is not found. The first match wins.
    for (const QLabel* caption : widget.parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (caption->buddy() == &widget)
            return WithoutMnemonic(caption->text());
    }
    return QString();
}

void CheckLabel(QLabel& label, QAccessibleInterface& iface, Faults& faults)
{
    // A label showing a picture or an animation has no text to compare.
    if (!label.pixmap().isNull() || label.movie())
        return;
    const QString shown = ShownText(label);
    const QString name = iface.text(QAccessible::Name);
    // A fixed name is a fault even while it equals the text, because a later setText would leave
    // it behind. The comparison below is skipped then, so one label does not give two faults for
    // the same cause.
    if (!label.accessibleName().isEmpty()) {
        Add(faults, Describe(&label) + " has the fixed name " + Quoted(label.accessibleName()) +
                        ", which does not follow its text");
    } else if (name != shown && !(shown.isEmpty() && name == CaptionOf(label))) {
        Add(faults, Describe(&label) + " is read as " + Quoted(name));
    }
    QWidget* buddy = label.buddy();
    if (!buddy) {
        // A trailing colon is taken as the sign that a label captions a control: "Number:" without
        // a buddy is reported, "Number" is not.
        if (shown.trimmed().endsWith(QLatin1Char(':')))
            Add(faults, Describe(&label) + " names no control (it has no buddy)");
        return;
    }
    // A buddy that is hidden now is not being read, so its name is not compared.
    if (!buddy->isVisible())
        return;
    // A combo box is read (on X11) as its choice: its label reaches assistive technology as
    // its labelled-by, which Qt gives a widget from the labels beside it whose buddy it is.
    if (qobject_cast<QComboBox*>(buddy)) {
        // The relations are pairs of an interface and its relation flags. It is enough that one of
        // them stands for this very label; the object is compared and not the text, so another
        // label with the same wording does not count.
        bool related = false;
        if (QAccessibleInterface* control = InterfaceOf(buddy)) {
            for (const auto& [other, relation] : control->relations(QAccessible::Label))
                related = related || (other && other->object() == &label);
        }
        if (!related)
            Add(faults, Describe(buddy) + " is not labelled " + Quoted(shown) + " for assistive technology");
        return;
    }
    // A button is read as its own text, a label as what it shows.
    if (qobject_cast<QAbstractButton*>(buddy) || qobject_cast<QLabel*>(buddy))
        return;
    // The control must be read exactly as its label shows, colon included: a label "&Subject:"
    // requires the name "Subject:".
    if (const QString buddyName = AccessibleName(buddy); buddyName != shown)
        Add(faults, Describe(buddy) + ", labelled " + Quoted(shown) + ", is read as " +
                        Quoted(buddyName));
}

void CheckItemView(QAbstractItemView& view, QAccessibleInterface& iface, Faults& faults)
{
    QAbstractItemModel* model = view.model();
    if (!model)
        return;
    // Gathered once for the whole view, headers and cells together, since walking the accessible
    // children for each cell would be slow on a long list.
    const QSet<QString> names = ChildNames(&iface);
    auto* tree = qobject_cast<QTreeView*>(&view);
    // Column captions are checked for tree views whose header is shown; other item views go
    // straight to their rows.
    if (tree && !tree->header()->isHidden()) {
        for (int column = 0; column < model->columnCount(view.rootIndex()); ++column) {
            const QString caption = model->headerData(column, Qt::Horizontal).toString();
            if (!tree->isColumnHidden(column) && !caption.isEmpty() && !names.contains(caption))
                Add(faults, Describe(&view) + " does not expose its column header " + Quoted(caption));
        }
    }
    // Cells are compared when their rectangle touches the viewport, so text scrolled out of sight
    // is not demanded.
    const QRect sight = view.viewport()->rect();
    int rows = 0;
    // A std::function held by name, because the lambda has to call itself for expanded branches.
    std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
        // The row counter is shared by all levels, so the limit covers the tree as a whole. Rows
        // out of sight count too: a first row with three expanded children leaves the counter at 4
        // when the second row is reached.
        for (int row = 0; row < model->rowCount(parent) && rows < kMaxRows; ++row, ++rows) {
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                if ((tree && tree->isColumnHidden(column)) || !view.visualRect(index).intersects(sight))
                    continue;
                const QString text = index.data(Qt::DisplayRole).toString();
                if (!text.isEmpty() && !names.contains(text))
                    Add(faults, Describe(&view) + " does not expose its row text " + Quoted(text));
            }
            // In a tree view children hang from the cell in column 0, so expansion is asked of
            // that index, even if the cell itself was skipped above. Collapsed branches are not
            // entered.
            const QModelIndex first = model->index(row, 0, parent);
            if (tree && tree->isExpanded(first))
                visit(first);
        }
    };
    visit(view.rootIndex());
}

// Picks the check by widget type. Labels, buttons and tab bars return early because their names
// are fully judged there; the other types go on to the last test, which demands a name of a window
// and of a widget that takes the focus.
void CheckWidget(QWidget& widget, Faults& faults)
{
    QAccessibleInterface* iface = InterfaceOf(&widget);
    if (!iface) {
        Add(faults, Describe(&widget) + " has no accessible interface");
        return;
    }
    const QString name = iface->text(QAccessible::Name);
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        CheckLabel(*label, *iface, faults);
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        // The clear and action buttons inside an edit are the edit's.
        if (qobject_cast<QLineEdit*>(widget.parentWidget()))
            return;
        // A button with text must be read as that text without its marker; one without text, such
        // as an icon button, must still have some name.
        const QString shown = WithoutMnemonic(button->text());
        if (!shown.isEmpty() && name != shown)
            Add(faults, Describe(&widget) + " is read as " + Quoted(name));
        else if (name.isEmpty())
            Add(faults, Describe(&widget) + " is a button without a name");
        return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
        if (const QString shown = WithoutMnemonic(group->title()); name != shown)
            Add(faults, Describe(&widget) + " is read as " + Quoted(name));
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        QAccessibleTextInterface* text = iface->textInterface();
        // Only the normal echo mode is compared, because a password field is not meant to expose
        // what was typed.
        if (edit->echoMode() == QLineEdit::Normal &&
            (!text || text->text(0, text->characterCount()) != edit->text()))
            Add(faults, Describe(&widget) + " does not expose its text " + Quoted(edit->text()));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget)) {
        QAccessibleTextInterface* text = iface->textInterface();
        if (!text || text->text(0, text->characterCount()) != plain->toPlainText())
            Add(faults, Describe(&widget) + " does not expose its text");
    } else if (auto* rich = qobject_cast<QTextEdit*>(&widget)) {
        QAccessibleTextInterface* text = iface->textInterface();
        if (!text || text->text(0, text->characterCount()) != rich->toPlainText())
            Add(faults, Describe(&widget) + " does not expose its text");
    } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        // The choice is expected as the Value of the combo box, apart from its Name, which can
        // differ by platform.
        if (iface->text(QAccessible::Value) != combo->currentText())
            Add(faults, Describe(&widget) + " does not expose its choice " + Quoted(combo->currentText()));
    } else if (auto* tabs = qobject_cast<QTabBar*>(&widget)) {
        const QSet<QString> names = ChildNames(iface);
        for (int i = 0; i < tabs->count(); ++i) {
            if (const QString shown = WithoutMnemonic(tabs->tabText(i)); !names.contains(shown))
                Add(faults, Describe(&widget) + " does not expose its tab " + Quoted(shown));
        }
        // A tab bar is read by its tabs.
        return;
    } else if (auto* menus = qobject_cast<QMenuBar*>(&widget)) {
        const QSet<QString> names = ChildNames(iface);
        // Hidden entries and separators show no title, so none is expected for them.
        for (const QAction* action : menus->actions()) {
            const QString shown = WithoutMnemonic(action->text());
            if (action->isVisible() && !action->isSeparator() && !names.contains(shown))
                Add(faults, Describe(&widget) + " does not expose its menu " + Quoted(shown));
        }
    } else if (auto* view = qobject_cast<QAbstractItemView*>(&widget);
               view && !qobject_cast<QHeaderView*>(view)) {
        CheckItemView(*view, *iface, faults);
    }
    // A widget that hands its focus to another (a tab widget to its tabs) is read as that one.
    if (name.isEmpty() && (widget.isWindow() || (widget.focusPolicy() != Qt::NoFocus && !widget.focusProxy())))
        Add(faults, Describe(&widget) + (widget.isWindow() ? " is a window" : " takes the focus") +
                        " but has no name");
}

// --- Where the keys lead ---

QRect RectIn(const QWidget& window, const QWidget& widget)
{
    // Brings the rectangle into window coordinates, so that controls with different parents can be
    // compared.
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

// Reading order: two controls side by side (the middle of one within the height of the other)
// read left to right; otherwise the higher reads first.
bool ReadsBefore(const QRect& a, const QRect& b)
{
    const auto within = [](int y, const QRect& r) { return y >= r.top() && y <= r.bottom(); };
    // Example: a spans y 10 to 29 at left 200, b spans y 14 to 43 at left 20. The middle of a, 19,
    // lies within b, so they count as one row and b reads first although a starts higher. Testing
    // both ways makes the row test independent of the order of the arguments.
    if (within(a.center().y(), b) || within(b.center().y(), a))
        return a.left() != b.left() ? a.left() < b.left() : a.top() < b.top();
    return a.top() < b.top();
}

// TabFocus is compared as a full mask, so StrongFocus passes and ClickFocus does not. A widget
// with a focus proxy is left out because the proxy takes the focus in its place.
bool TakesTab(const QWidget& widget)
{
    return widget.isVisible() && widget.isEnabled() && !widget.focusProxy() &&
           (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// A radio button of an exclusive group is reached through the group's stop and the arrows.
bool ReachedWithItsGroup(const QWidget& widget, const std::vector<QWidget*>& visited)
{
    const auto* radio = qobject_cast<const QRadioButton*>(&widget);
    if (!radio || !radio->autoExclusive())
        return false;
    for (const QWidget* other : visited) {
        const auto* sibling = qobject_cast<const QRadioButton*>(other);
        if (!sibling)
            continue;
        // Two radio buttons exclude each other when they share a QButtonGroup or, when neither is
        // in one, when they share a parent. A visited button of the same set is proof enough that
        // the arrows lead to this one.
        if (radio->group() ? sibling->group() == radio->group()
                           : !sibling->group() && sibling->parentWidget() == radio->parentWidget())
            return true;
    }
    return false;
}

// The controls Tab visits from the control with the focus round to it again.
std::vector<QWidget*> WalkTabChain(QDialog& dialog, Faults& faults)
{
    // Keeps the focus the dialog already has; otherwise one Tab press should bring it in. An empty
    // result tells the caller that there is no round to judge, and the fault is already recorded.
    QWidget* start = QApplication::focusWidget();
    if (!start || start->window() != &dialog) {
        QTest::keyClick(&dialog, Qt::Key_Tab);
        start = QApplication::focusWidget();
    }
    if (!start || start->window() != &dialog) {
        Add(faults, QStringLiteral("nothing in the dialog takes the focus"));
        return {};
    }
    std::vector<QWidget*> visited{start};
    // The limit ends the walk in case the focus keeps moving to new controls without closing the
    // round.
    for (int step = 0; step < 500; ++step) {
        QWidget* current = QApplication::focusWidget();
        QTest::keyClick(current, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (!next || next->window() != &dialog) {
            Add(faults, "Tab from " + Describe(current) + " leaves the dialog");
            break;
        }
        // Staying put is fine for a dialog with a single stop. It is a fault when the control is
        // not the start or other controls were visited before it.
        if (next == current) {
            // The only control of the dialog keeps the focus.
            if (current != start || visited.size() > 1)
                Add(faults, "Tab stays in " + Describe(current));
            break;
        }
        // Back at the start: the round is closed, the normal end.
        if (next == start)
            break;
        // Meeting a visited control other than the start means a loop that excludes the start, as
        // in A, B, C, B. Without this test the walk would circle until the step limit.
        if (std::find(visited.begin(), visited.end(), next) != visited.end()) {
            Add(faults, "Tab goes round without coming back to " + Describe(start));
            break;
        }
        visited.push_back(next);
    }
    // Puts the focus back where the walk began, so that the mnemonic check after it starts from
    // the same control.
    start->setFocus(Qt::TabFocusReason);
    return visited;
}

Faults CheckTabOrder(QDialog& dialog)
{
    Faults faults;
    std::vector<QWidget*> chain = WalkTabChain(dialog, faults);
    if (chain.empty())
        return faults;
    // The round may start anywhere: it is read from the control that reads first.
    const auto first = std::min_element(chain.begin(), chain.end(), [&](QWidget* a, QWidget* b) {
        return ReadsBefore(RectIn(dialog, *a), RectIn(dialog, *b));
    });
    // Rotation changes the starting point but not the order of the round: C, D, A, B with A
    // reading first becomes A, B, C, D.
    std::rotate(chain.begin(), first, chain.end());
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        // Compares with all later stops and not just the next, so a control reached much too late
        // is noticed. The break leaves at most one fault for each earlier stop.
        for (size_t j = i + 1; j < chain.size(); ++j) {
            if (ReadsBefore(RectIn(dialog, *chain[j]), RectIn(dialog, *chain[i]))) {
                Add(faults, "Tab reaches " + Describe(chain[j]) + " after " + Describe(chain[i]) +
                                ", which it reads before");
                break;
            }
        }
    }
    // The walk shows just what Tab reached, so the dialog's children are searched for controls
    // that accept Tab but are missing from it.
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (widget->window() == &dialog && TakesTab(*widget) &&
            std::find(chain.begin(), chain.end(), widget) == chain.end() &&
            !ReachedWithItsGroup(*widget, chain))
            Add(faults, "Tab never reaches " + Describe(widget));
    }
    return faults;
}

// One Alt key promised on screen. Owner and target differ for a label, where Qt delivers the
// shortcut to the label and the focus must land on its buddy.
struct CMnemonic {
    QKeySequence key;
    QWidget* owner;   // the widget that shows it
    QWidget* target;  // where it lands: a label's buddy, else the owner
    int tab;          // the tab of a tab bar, else -1
    QString text;
};

// Follows the chain of proxies to its end, since the widget that finally holds the focus is the
// one focusWidget() will report.
QWidget* FocusTarget(QWidget* widget)
{
    while (widget && widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

std::vector<CMnemonic> CollectMnemonics(QDialog& dialog, Faults& faults)
{
    std::vector<CMnemonic> mnemonics;
    const auto add = [&](QWidget* owner, QWidget* target, int tab, const QString& text) {
        // Qt turns "&Send" into Alt+S and gives an empty sequence for a text without a mnemonic,
        // which is then not recorded.
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty())
            mnemonics.push_back({key, owner, target, tab, text});
    };
    for (QWidget* widget : VisibleWidgets(dialog)) {
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->buddy())
                add(label, FocusTarget(label->buddy()), -1, label->text());
            else if (!QKeySequence::mnemonic(label->text()).isEmpty())
                Add(faults, Describe(label) + " shows a mnemonic but has no buddy to take it");
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(button, button, -1, button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            add(group, group, -1, group->title());
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs, tabs, i, tabs->tabText(i));
        }
    }
    return mnemonics;
}

// Records the shortcut events given to widgets; a button's or group box's is eaten, so that
// pressing its mnemonic does not run its command.
class CShortcutRecorder : public QObject {
public:
    // Installed on the application, the filter sees a shortcut event before its receiver does.
    // Recording lasts as long as the object lives.
    CShortcutRecorder() { qApp->installEventFilter(this); }
    ~CShortcutRecorder() override { qApp->removeEventFilter(this); }

    struct CDelivery {
        QObject* receiver;
        bool ambiguous;
    };
    std::vector<CDelivery> deliveries;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        deliveries.push_back({watched, static_cast<QShortcutEvent*>(event)->isAmbiguous()});
        // Labels and tab bars are let through, because their own handling moves the focus or turns
        // the page, and CheckMnemonics looks at that result.
        return qobject_cast<QAbstractButton*>(watched) || qobject_cast<QGroupBox*>(watched);
    }
};

Faults CheckMnemonics(QDialog& dialog)
{
    Faults faults;
    const std::vector<CMnemonic> mnemonics = CollectMnemonics(dialog, faults);
    // Holds pointers into the vector above, which is const and so does not move its elements. The
    // first owner of a key stays in the map, so a third claimant is reported against the first.
    std::map<QString, const CMnemonic*> owners;
    for (const CMnemonic& mnemonic : mnemonics) {
        const QString key = mnemonic.key.toString();
        if (const auto found = owners.find(key); found != owners.end())
            Add(faults, key + " belongs to " + Quoted(found->second->text) + " and to " +
                            Quoted(mnemonic.text));
        else
            owners[key] = &mnemonic;
    }
    QWidget* start = QApplication::focusWidget();
    for (const CMnemonic& mnemonic : mnemonics) {
        // Qt does not deliver the shortcut of a disabled control, so pressing it would give a
        // false fault.
        if (!mnemonic.target || !mnemonic.target->isEnabled())
            continue;
        auto* tabs = qobject_cast<QTabBar*>(mnemonic.owner);
        const int shownTab = tabs ? tabs->currentIndex() : -1;
        // A new recorder for each key, so that the first delivery belongs to the key just pressed.
        CShortcutRecorder recorder;
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &dialog, mnemonic.key[0].key(),
                        mnemonic.key[0].keyboardModifiers());
        const QString key = mnemonic.key.toString();
        const QString owner = Quoted(mnemonic.text);
        // The tests run from the coarsest to the finest and stop at the first that fails:
        // delivered at all, to one claimant, to the right owner, and then with the right effect on
        // focus or page.
        if (recorder.deliveries.empty()) {
            Add(faults, key + " of " + owner + " reaches nothing");
        } else if (recorder.deliveries.front().ambiguous) {
            Add(faults, key + " of " + owner + " is claimed by more than one control");
        } else if (recorder.deliveries.front().receiver != mnemonic.owner) {
            Add(faults, key + " of " + owner + " goes elsewhere");
        } else if (qobject_cast<QLabel*>(mnemonic.owner) &&
                   QApplication::focusWidget() != mnemonic.target) {
            Add(faults, key + " of " + owner + " does not move the focus to " + Describe(mnemonic.target));
        } else if (tabs && tabs->currentIndex() != mnemonic.tab) {
            Add(faults, key + " of " + owner + " does not show its page");
        }
        // Undoes the effect of the key: a page left turned would hide the owners of the mnemonics
        // still to be tried.
        if (tabs)
            tabs->setCurrentIndex(shownTab);
        if (start)
            start->setFocus(Qt::OtherFocusReason);
    }
    return faults;
}

// With the focus where the dialog puts it, one push button is the default, which Enter takes;
// in a button box it is the one that accepts.
void CheckDefaultButton(QDialog& dialog, Faults& faults)
{
    std::vector<QPushButton*> defaults;
    for (QWidget* widget : VisibleWidgets(dialog)) {
        auto* button = qobject_cast<QPushButton*>(widget);
        if (button && button->isDefault())
            defaults.push_back(button);
    }
    if (defaults.size() != 1) {
        Add(faults, QString::number(defaults.size()) + " default buttons");
        return;
    }
    // The role is checked when the button sits directly in a button box; elsewhere it has none.
    // AcceptRole alone passes, so a default with YesRole is reported.
    auto* box = qobject_cast<QDialogButtonBox*>(defaults.front()->parentWidget());
    if (box && box->buttonRole(defaults.front()) != QDialogButtonBox::AcceptRole)
        Add(faults, "the default button " + Describe(defaults.front()) + " does not accept");
}

// Ctrl+Tab turns the page of a tab widget from where the focus is.
void CheckPageKeys(QDialog& dialog, Faults& faults)
{
    for (QWidget* widget : VisibleWidgets(dialog)) {
        auto* tabs = qobject_cast<QTabWidget*>(widget);
        if (!tabs || tabs->count() < 2)
            continue;
        const int shown = tabs->currentIndex();
        QWidget* focus = QApplication::focusWidget();
        // The key goes to the focused control if it lies inside the tab widget, which shows that
        // the control lets Ctrl+Tab through to it; otherwise the tab widget gets it directly.
        QTest::keyClick(focus && tabs->isAncestorOf(focus) ? focus : tabs, Qt::Key_Tab, Qt::ControlModifier);
        // Turning wraps round: with three tabs, page 2 must lead to (2 + 1) % 3 = 0.
        if (tabs->currentIndex() != (shown + 1) % tabs->count())
            Add(faults, "Ctrl+Tab does not turn the page of " + Describe(tabs));
        tabs->setCurrentIndex(shown);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace

// A widget without an interface gives an empty name, the same as one whose name is empty;
// CheckWidget tells the two apart.
QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* iface = InterfaceOf(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

std::vector<std::string> FindReadingFaults(QWidget& window)
{
    Faults faults;
    // The window should already be shown, since nothing here shows it and hidden widgets are
    // skipped. Widgets are listed anew on each page; those outside the tabs are checked again each
    // time, so a fault of theirs can appear once per page with different prefixes.
    ForEachPage(window, [&](const QString& page) {
        Faults found;
        for (QWidget* widget : VisibleWidgets(window))
            CheckWidget(*widget, found);
        Append(faults, OnPage(page, found));
    });
    return faults;
}

std::vector<std::string> FindKeyboardFaults(QDialog& dialog)
{
    Faults faults;
    if (!dialog.isVisible())
        dialog.show();
    dialog.activateWindow();
    // Focus and shortcuts work in the active window only, so without activation the later checks
    // would report faults that are not the dialog's.
    if (!QTest::qWaitForWindowActive(&dialog)) {
        Add(faults, QStringLiteral("the dialog cannot be made the active window"));
        return faults;
    }
    // Comes before the checks that press keys, because moving the focus to another push button can
    // change which one is the default.
    CheckDefaultButton(dialog, faults);
    CheckPageKeys(dialog, faults);
    ForEachPage(dialog, [&](const QString& page) {
        Append(faults, OnPage(page, CheckTabOrder(dialog)));
        Append(faults, OnPage(page, CheckMnemonics(dialog)));
    });
    // Escape is tried last, since it is expected to close the dialog the other checks need. If it
    // does not, reject() is called after the fault is recorded.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &dialog ? focus : &dialog, Qt::Key_Escape);
    if (dialog.isVisible()) {
        Add(faults, QStringLiteral("Escape does not close the dialog"));
        dialog.reject();
    }
    return faults;
}

// Each fault starts on a new indented line, so "a" and "b" give "\n  a\n  b", ready to follow a
// heading. An empty list gives an empty string.
std::string JoinFaults(const std::vector<std::string>& faults)
{
    std::string lines;
    for (const std::string& fault : faults)
        lines += "\n  " + fault;
    return lines;
}
