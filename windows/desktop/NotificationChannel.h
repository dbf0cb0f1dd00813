// Where the desktop shows the program's one notification: the notification service of the
// session bus, or on Windows the balloon of the program's icon in the notification area. A
// channel shows one notification at a time; showing again replaces it.
#pragma once

#include <QObject>
#include <QString>

class CNotificationChannel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Shows the notification, in place of the one shown before.
    virtual void Show(const QString& summary, const QString& body) = 0;
    // Takes the notification away (it has been seen).
    virtual void Withdraw() = 0;

signals:
    // The desktop shows it.
    void Shown();
    // It cannot be shown: no service or no notification area (the caller says it another way).
    void Failed();
    // The user clicked it, or closed it.
    void Opened();
    void Dismissed();
};
