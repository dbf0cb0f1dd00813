// View, Options...: the window's options: live refresh of the shown query and the notification
// of received faxes (section Options of the settings file), the limit after which a waiting
// request is stuck, and the address book whose names the contact columns show.
#pragma once

#include <QDialog>

#include <memory>

#include "storage/SettingsFile.h"

class CContactBook;
class CLiveRefresh;
class CReceivedFaxWatch;
class QCheckBox;
class QLineEdit;

class COptionsDialog : public QDialog {
    Q_OBJECT

public:
    COptionsDialog(CLiveRefresh& liveRefresh, CReceivedFaxWatch& receivedFaxes, const CSettingsFile& settings,
                   QWidget* parent);

    // OK stores the options; Cancel leaves them. An address book that cannot be read is said
    // so, and the dialog stays open on it.
    void accept() override;

    // After OK: whether the address book changed, and the book now chosen (null: none).
    bool IsAddressBookChanged() const { return m_addressBookChanged; }
    std::shared_ptr<const CContactBook> GetAddressBook() const { return m_addressBook; }

private:
    void Browse();

    CLiveRefresh& m_liveRefresh;
    CReceivedFaxWatch& m_receivedFaxes;
    CSettingsFile m_settings;
    QCheckBox* m_liveRefreshBox;
    QCheckBox* m_notifyBox;
    QLineEdit* m_stuckMinutes;
    QLineEdit* m_addressBookPath;
    bool m_addressBookChanged = false;
    std::shared_ptr<const CContactBook> m_addressBook;
};
