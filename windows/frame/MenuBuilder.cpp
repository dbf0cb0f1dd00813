#include "windows/frame/MenuBuilder.h"

#include <QAction>
#include <QMenu>

#include "resources/MenuResource.h"

UINT CMenuBuilder::GetCommandId(const QAction* action)
{
    return action ? action->data().toUInt() : 0;
}

QString CMenuBuilder::GetPlainText(const char* text)
{
    QString label = QString::fromUtf8(text).section(QLatin1Char('\t'), 0, 0);
    // "&&" is a literal ampersand.
    label.replace(QLatin1String("&&"), QLatin1String("\x01"));
    label.remove(QLatin1Char('&'));
    label.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return label;
}

QAction* CMenuBuilder::MakeAction(const CMenuEntry& entry, QObject* parent)
{
    // Qt shows the text after a tab as the shortcut's column, which keeps the resource's label.
    auto* action = new QAction(QString::fromUtf8(entry.text), parent);
    action->setObjectName(QString::number(entry.id));
    action->setData(entry.id);
    action->setEnabled(!entry.grayed);
    return action;
}

size_t CMenuBuilder::FillPopup(QMenu& menu, const CMenuResource& resource, size_t index,
                               const CActionMaker& makeAction)
{
    menu.setTitle(QString::fromUtf8(resource.entries[index].text));
    for (++index; index < resource.count; ++index) {
        const CMenuEntry& entry = resource.entries[index];
        switch (entry.kind) {
        case CMenuEntryKind::EndPopup:
            return index + 1;
        case CMenuEntryKind::Separator:
            menu.addSeparator();
            break;
        case CMenuEntryKind::Command:
            menu.addAction(makeAction(entry));
            break;
        case CMenuEntryKind::Popup: {
            auto* submenu = new QMenu(&menu);
            index = FillPopup(*submenu, resource, index, makeAction) - 1;
            menu.addMenu(submenu);
            break;
        }
        }
    }
    return index;
}
