// A StatusNotifier host's view of the program's tray item on a private
// session bus, for the whole-program tests: the item's properties, its
// Activate and ContextMenu calls, and its exported menu (GetLayout, Event),
// read and worked as KDE Plasma, GNOME's AppIndicator extension and
// xfce4-panel do.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <QVariant>

#include <string>
#include <vector>

namespace e2e {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kItem[] = "org.kde.StatusNotifierItem";
constexpr char kMenu[] = "com.canonical.dbusmenu";

// One item of an exported menu.
struct MenuItem {
    int id = 0;
    std::string label;  // mnemonics as '_', as a host reads them
    std::string type;   // "separator" or empty
    int toggleState = -1;
    bool enabled = true;
};

// A host's view of the program's item on the bus.
class HostView {
public:
    explicit HostView(const std::string& address)
        : m_bus(QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("tray-test")))
    { }
    ~HostView() { QDBusConnection::disconnectFromBus(QStringLiteral("tray-test")); }

    // A property of the watcher or the item; invalid when there is none.
    QVariant Property(const QString& service, const QString& path, const char* interface, const char* name)
    {
        QDBusMessage call
            = QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", QStringLiteral("Get"));
        call << QString::fromLatin1(interface) << QString::fromLatin1(name);
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
    }

    bool HostRegistered()
    {
        return Property(kWatcher, "/StatusNotifierWatcher", kWatcher, "IsStatusNotifierHostRegistered").toBool();
    }

    // Finds the program's item among those registered with the watcher (a
    // bus name, or a bus name followed by the item's path).
    bool FindItem()
    {
        const QStringList items
            = Property(kWatcher, "/StatusNotifierWatcher", kWatcher, "RegisteredStatusNotifierItems").toStringList();
        if (items.isEmpty())
            return false;
        const QString entry = items.first();
        const qsizetype slash = entry.indexOf('/');
        m_service = slash < 0 ? entry : entry.left(slash);
        m_path = slash < 0 ? QStringLiteral("/StatusNotifierItem") : entry.mid(slash);
        return true;
    }

    QVariant ItemProperty(const char* name) { return Property(m_service, m_path, kItem, name); }

    // The path of the item's menu, "/NO_DBUSMENU" when it has none.
    std::string MenuPath() { return qvariant_cast<QDBusObjectPath>(ItemProperty("Menu")).path().toStdString(); }

    // The title of the item's tooltip.
    std::string ToolTip()
    {
        const QDBusArgument tip = qvariant_cast<QDBusArgument>(ItemProperty("ToolTip"));
        QString icon, title, text;
        tip.beginStructure();
        tip >> icon;
        tip.beginArray();
        while (!tip.atEnd()) {
            int w = 0, h = 0;
            QByteArray bytes;
            tip.beginStructure();
            tip >> w >> h >> bytes;
            tip.endStructure();
        }
        tip.endArray();
        tip >> title >> text;
        tip.endStructure();
        return title.toStdString();
    }

    bool CallItem(const char* method, int x, int y)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path, kItem, QString::fromLatin1(method));
        call << x << y;
        return m_bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    }

    // The top level of the exported menu, in order.
    std::vector<MenuItem> Layout()
    {
        std::vector<MenuItem> items;
        QDBusMessage call
            = QDBusMessage::createMethodCall(m_service, QString::fromStdString(MenuPath()), kMenu, "GetLayout");
        call << 0 << -1 << QStringList();
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
            return items;
        const QDBusArgument root = qvariant_cast<QDBusArgument>(reply.arguments().at(1));
        int rootId = 0;
        QVariantMap rootProperties;
        root.beginStructure();
        root >> rootId >> rootProperties;
        root.beginArray();
        while (!root.atEnd()) {
            QDBusVariant child;
            root >> child;
            const QDBusArgument node = qvariant_cast<QDBusArgument>(child.variant());
            MenuItem item;
            QVariantMap properties;
            node.beginStructure();
            node >> item.id >> properties;
            node.endStructure();
            item.label = properties.value("label").toString().toStdString();
            item.type = properties.value("type").toString().toStdString();
            item.toggleState = properties.value("toggle-state", -1).toInt();
            item.enabled = properties.value("enabled", true).toBool();
            items.push_back(item);
        }
        root.endArray();
        root.endStructure();
        return items;
    }

    // Chooses an item as a host does when the user clicks it.
    bool Click(int id)
    {
        QDBusMessage call
            = QDBusMessage::createMethodCall(m_service, QString::fromStdString(MenuPath()), kMenu, "Event");
        call << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        return m_bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    }

private:
    QDBusConnection m_bus;
    QString m_service, m_path;
};

}  // namespace e2e
