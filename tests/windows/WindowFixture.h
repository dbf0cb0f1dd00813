// A temporary directory with a Queries directory and a settings file, the document, and a
// recording user-interface service, for the frame, tree and splash tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include "browser/PxQueueDoc.h"
#include "platform/FileSystem.h"
#include "platform/UserInterface.h"
#include "resources/OrvaneModule.h"
#include "storage/OwnModule.h"
#include "storage/SettingsFile.h"
#include "tests/QtTestSupport.h"
#include "tests/TestSupport.h"
#include "tools/QueryFileWriter.h"

class CWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        RecordOwnModule(&GetOrvaneModule());
        Platform::SetUserInterface(&ui);
        Platform::CreateDirectory(QueriesDirectory().c_str());
    }
    void TearDown() override { Platform::SetUserInterface(nullptr); }

    std::string QueriesDirectory() const { return dir.File("Queries"); }
    std::string QueryPath(const std::string& name) const { return QueriesDirectory() + "/" + name; }
    CSettingsFile Settings() const { return CSettingsFile(dir.File("Orvane.ini").c_str()); }

    // A valid outgoing query over a table that need not exist.
    void WriteQuery(const std::string& name) const
    {
        CQueryFileWriter writer(0);
        writer.AddTable(dir.File("sendlog.dbf").c_str());
        writer.AddColumn(0, 1, 100, 20, "SUBJECT", "Subject");
        ASSERT_TRUE(writer.Write(QueryPath(name).c_str()));
    }

    // The tree's item of that label, at any depth (null: none).
    static QTreeWidgetItem* FindItem(const QTreeWidget& tree, const char* label)
    {
        return tree.findItems(QString::fromUtf8(label), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    }

    // The next modal dialog that opens is handed to act; it is rejected if act leaves it open.
    static void OnNextModal(std::function<void(QDialog&)> act)
    {
        auto* timer = new QTimer(qApp);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            timer->deleteLater();
            act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        timer->start();
    }

    CTempDirectory dir;
    Platform::CRecordingUserInterface ui;
    CPxQueueDoc document;
};
