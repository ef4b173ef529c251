/*
 * Stands between Qt's accessibility bridge and the accessibility bus where TIRZELYA_ATSPI is
 * defined, and falls back to plain Qt events elsewhere. A watch waits for accessibility to become
 * active, then swaps the bridge's registered object for a guard that checks each incoming call
 * against a table of signatures before passing it on. Outgoing name changes skip the bridge and
 * are sent as signals on its own connection. Incoming and outgoing halves share only the
 * connection name and the root path, so a name can be announced whether or not the guard is in
 * place.
 */
#include "ui/accessibility_bridge.h"

#include <QAccessible>

#ifdef TIRZELYA_ATSPI
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#endif

// Seen with Qt 6.4 (Debian 12), and so in the later qtbase sources read for
// this (atspiadaptor.cpp: NameChanged and DescriptionChanged send
// variantForPath(), GetChildAtIndex and Properties read arguments().at(n)
// unchecked). No Qt release known here makes these mends unnecessary; drop
// them once the oldest Qt the program builds with sends the new text and
// checks each call's arguments.

namespace ui {

#ifdef TIRZELYA_ATSPI

namespace {

// Where the bridge keeps its connection to the accessibility bus, and where
// it serves every accessible object.
const QString BridgeConnection = QStringLiteral("a11y");
// Each object lies one step below this path under its numeric id, so the guard must be registered
// for the whole subtree and not for this path alone.
const QString AccessiblePath = QStringLiteral("/org/a11y/atspi/accessible");

// The input signatures of the AT-SPI methods whose arguments the bridge
// reads; others it answers or refuses without reading any.
const QHash<QString, QString>& methodSignatures()
{
    // A key is the interface, a dot and the member; the value is the D-Bus signature the call must
    // carry, letter for letter: i and u are signed and unsigned 32-bit integers, s a string, b a
    // boolean, v a variant. So Contains with "iiu" takes two signed integers and one unsigned.
    // Outside the Properties interface a method without an entry goes to the bridge unchecked, so
    // one whose arguments the bridge reads needs its line here.
    static const QHash<QString, QString> signatures = {
        {QStringLiteral("org.freedesktop.DBus.Properties.Get"), QStringLiteral("ss")},
        {QStringLiteral("org.freedesktop.DBus.Properties.Set"), QStringLiteral("ssv")},
        {QStringLiteral("org.a11y.atspi.Accessible.GetChildAtIndex"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Application.GetLocale"), QStringLiteral("u")},
        {QStringLiteral("org.a11y.atspi.Component.Contains"), QStringLiteral("iiu")},
        {QStringLiteral("org.a11y.atspi.Component.GetAccessibleAtPoint"), QStringLiteral("iiu")},
        {QStringLiteral("org.a11y.atspi.Component.GetExtents"), QStringLiteral("u")},
        {QStringLiteral("org.a11y.atspi.Component.GetPosition"), QStringLiteral("u")},
        {QStringLiteral("org.a11y.atspi.Component.SetExtents"), QStringLiteral("iiiiu")},
        {QStringLiteral("org.a11y.atspi.Component.SetPosition"), QStringLiteral("iiu")},
        {QStringLiteral("org.a11y.atspi.Component.SetSize"), QStringLiteral("ii")},
        {QStringLiteral("org.a11y.atspi.Component.ScrollTo"), QStringLiteral("u")},
        {QStringLiteral("org.a11y.atspi.Component.ScrollToPoint"), QStringLiteral("uii")},
        {QStringLiteral("org.a11y.atspi.Action.GetDescription"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Action.GetName"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Action.GetLocalizedName"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Action.GetKeyBinding"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Action.DoAction"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Text.GetText"), QStringLiteral("ii")},
        {QStringLiteral("org.a11y.atspi.Text.SetCaretOffset"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Text.GetTextBeforeOffset"), QStringLiteral("iu")},
        {QStringLiteral("org.a11y.atspi.Text.GetTextAtOffset"), QStringLiteral("iu")},
        {QStringLiteral("org.a11y.atspi.Text.GetTextAfterOffset"), QStringLiteral("iu")},
        {QStringLiteral("org.a11y.atspi.Text.GetStringAtOffset"), QStringLiteral("iu")},
        {QStringLiteral("org.a11y.atspi.Text.GetCharacterAtOffset"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Text.GetAttributeValue"), QStringLiteral("is")},
        {QStringLiteral("org.a11y.atspi.Text.GetAttributes"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Text.GetAttributeRun"), QStringLiteral("ib")},
        {QStringLiteral("org.a11y.atspi.Text.GetCharacterExtents"), QStringLiteral("iu")},
        {QStringLiteral("org.a11y.atspi.Text.GetOffsetAtPoint"), QStringLiteral("iiu")},
        {QStringLiteral("org.a11y.atspi.Text.GetSelection"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Text.AddSelection"), QStringLiteral("ii")},
        {QStringLiteral("org.a11y.atspi.Text.RemoveSelection"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Text.SetSelection"), QStringLiteral("iii")},
        {QStringLiteral("org.a11y.atspi.Text.GetRangeExtents"), QStringLiteral("iiu")},
        {QStringLiteral("org.a11y.atspi.Text.GetBoundedRanges"), QStringLiteral("iiiiuuu")},
        {QStringLiteral("org.a11y.atspi.Text.ScrollSubstringTo"), QStringLiteral("iiu")},
        {QStringLiteral("org.a11y.atspi.Text.ScrollSubstringToPoint"), QStringLiteral("iiuii")},
        {QStringLiteral("org.a11y.atspi.EditableText.SetTextContents"), QStringLiteral("s")},
        {QStringLiteral("org.a11y.atspi.EditableText.InsertText"), QStringLiteral("isi")},
        {QStringLiteral("org.a11y.atspi.EditableText.CopyText"), QStringLiteral("ii")},
        {QStringLiteral("org.a11y.atspi.EditableText.CutText"), QStringLiteral("ii")},
        {QStringLiteral("org.a11y.atspi.EditableText.DeleteText"), QStringLiteral("ii")},
        {QStringLiteral("org.a11y.atspi.EditableText.PasteText"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Table.GetAccessibleAt"), QStringLiteral("ii")},
        {QStringLiteral("org.a11y.atspi.Table.GetIndexAt"), QStringLiteral("ii")},
        {QStringLiteral("org.a11y.atspi.Table.GetRowAtIndex"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Table.GetColumnAtIndex"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Table.GetRowDescription"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Table.GetColumnDescription"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Table.GetRowExtentAt"), QStringLiteral("ii")},
        {QStringLiteral("org.a11y.atspi.Table.GetColumnExtentAt"), QStringLiteral("ii")},
        {QStringLiteral("org.a11y.atspi.Table.GetRowHeader"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Table.GetColumnHeader"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Table.GetSelectedRows"), QString()},
        {QStringLiteral("org.a11y.atspi.Table.IsRowSelected"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Table.IsColumnSelected"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Table.IsSelected"), QStringLiteral("ii")},
        {QStringLiteral("org.a11y.atspi.Table.AddRowSelection"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Table.AddColumnSelection"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Table.RemoveRowSelection"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Table.RemoveColumnSelection"), QStringLiteral("i")},
        {QStringLiteral("org.a11y.atspi.Table.GetRowColumnExtentsAtIndex"), QStringLiteral("i")},
    };
    return signatures;
}

// Stands where the bridge was registered and hands it every call whose
// arguments match the method; the rest is answered with an error here.
class CallGuard : public QDBusVirtualObject {
public:
    // The bridge is only borrowed; the parent decides how long the guard lives.
    CallGuard(QDBusVirtualObject* bridge, QObject* parent) : QDBusVirtualObject(parent), m_bridge(bridge) {}

    QString introspect(const QString& path) const override { return m_bridge ? m_bridge->introspect(path) : QString(); }

    // Returning true tells QtDBus the call has been dealt with, whether by the bridge or by an
    // error sent from here; false leaves the answer to QtDBus.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (!m_bridge)
            return false;
        // The bridge takes any call on the Properties interface for a Get or
        // a Set, GetAll too, whose second argument it reads.
        const bool properties = message.interface() == QLatin1String("org.freedesktop.DBus.Properties");
        // A call of Contains on org.a11y.atspi.Component is looked up as
        // "org.a11y.atspi.Component.Contains".
        const auto expected = methodSignatures().constFind(message.interface() + u'.' + message.member());
        // Both iterators come from the same static table, which is what makes comparing them
        // valid.
        const bool known = expected != methodSignatures().constEnd();
        if (properties && message.member() == QLatin1String("GetAll")) {
            connection.send(
                message.createErrorReply(QDBusError::NotSupported, QStringLiteral("Each property is read with Get")));
            return true;
        }
        // On the Properties interface an unlisted member is refused, since the bridge would read
        // it as a Get or a Set. On other interfaces an unlisted member passes, and a listed one
        // must match its signature exactly: too few, too many or differently typed arguments all
        // fail here, before the bridge indexes into them.
        if ((properties && !known) || (known && message.signature() != *expected)) {
            // A Get sent with a single string is answered "org.freedesktop.DBus.Properties.Get
            // does not take (s)".
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs, QStringLiteral("%1.%2 does not take (%3)")
                                             .arg(message.interface(), message.member(), message.signature())));
            return true;
        }
        return m_bridge->handleMessage(message, connection);
    }

private:
    // Becomes null by itself when the bridge is destroyed, which the checks above rely on.
    QPointer<QDBusVirtualObject> m_bridge;
};

// Puts a guard in front of the bridge's object, unless one stands there.
void guardBridgeObject()
{
    // Looks up a connection already made under this name and opens none; if the bridge has not
    // made it, the result is simply not connected.
    QDBusConnection bus(BridgeConnection);
    if (!bus.isConnected())
        return;
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(AccessiblePath));
    // CallGuard has no Q_OBJECT macro, so qobject_cast could not tell it from another virtual
    // object. This check makes repeated runs harmless: without it, each activation would wrap the
    // guard in another guard.
    if (!bridge || dynamic_cast<CallGuard*>(bridge))
        return;
    // A path already taken refuses a second registration, so the bridge has to leave before the
    // guard can come in.
    bus.unregisterObject(AccessiblePath);
    // As the bridge's child the guard is deleted along with it, and needs no other owner.
    auto* guard = new CallGuard(bridge, bridge);
    if (!bus.registerVirtualObject(AccessiblePath, guard, QDBusConnection::SubPath)) {
        delete guard;
        // With the guard refused, the bridge goes back to its place, so that screen readers lose
        // the argument checks but not the whole tree of objects.
        bus.registerVirtualObject(AccessiblePath, bridge, QDBusConnection::SubPath);
    }
}

// The bridge registers its object right after it becomes active, in the
// same call: the guard follows once that call has returned.
class BridgeWatch : public QAccessible::ActivationObserver {
public:
    // Deactivation needs no step here. The zero timer runs its function from the event loop, thus
    // after the current call has unwound.
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QTimer::singleShot(0, QCoreApplication::instance(), &guardBridgeObject);
    }
};

}  // namespace

// Call this after the name has changed: the text is read from the object's accessible interface at
// this moment. Exactly one of two ways is taken, the plain Qt event or the signal built here, so
// listeners don't hear of the same change twice.
void announceNameChange(QObject* object)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    QDBusConnection bus(BridgeConnection);
    // Without an interface there is neither an id nor a name to send, and without the bus nowhere
    // to send them; Qt's own event then serves.
    if (!accessible || !bus.isConnected()) {
        QAccessibleEvent event(object, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
        return;
    }
    // The signal the bridge would send, with the new name as its value.
    QDBusMessage signal =
        QDBusMessage::createSignal(AccessiblePath + u'/' + QString::number(QAccessible::uniqueId(accessible)),
                                   QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
    // The order and types are fixed by the AT-SPI event: the property, two integers unused here,
    // the value, and a map left empty. QDBusVariant makes the name travel as a variant; a bare
    // string would give the signal another signature.
    signal << QStringLiteral("accessible-name") << 0 << 0
           << QVariant::fromValue(QDBusVariant(accessible->text(QAccessible::Name))) << QVariantMap();
    bus.send(signal);
}

void guardAccessibilityBus()
{
    // Qt keeps the pointer without owning the observer, so the watch has to outlive this call.
    static BridgeWatch watch;
    QAccessible::installActivationObserver(&watch);
    // If accessibility was active before the watch was installed, that activation is not reported
    // to it, so the guard is queued here as well. Should both ways queue it, the second run finds
    // the guard and leaves.
    if (QAccessible::isActive())
        QTimer::singleShot(0, QCoreApplication::instance(), &guardBridgeObject);
}

#else

void announceNameChange(QObject* object)
{
    // Without the D-Bus part, Qt's event is the whole announcement, and the platform's bridge
    // reads the new name from the object.
    QAccessibleEvent event(object, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// Empty, so that callers need no condition of their own around the call.
void guardAccessibilityBus() {}

#endif

}  // namespace ui
