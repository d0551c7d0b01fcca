#include "app/linux/window/GioNotices.h"

#include <gio/gio.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr int kLookTimeoutMs = 1000;
constexpr int kShownMs = 4000;

// Whether the session names a bus. Without one, GLib would start a bus of its
// own through dbus-launch, which nobody's notification service listens on.
bool sessionBusNamed() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat status {};
    return runtime != nullptr && stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

struct Unref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
    void operator()(GVariantIter* iter) const { g_variant_iter_free(iter); }
};
using Variant = std::unique_ptr<GVariant, Unref>;

// One call to the bus itself, answered within kLookTimeoutMs; null when not.
Variant askBus(GDBusConnection* bus, const char* method, GVariant* parameters, const char* answerType) {
    return Variant(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", method, parameters, G_VARIANT_TYPE(answerType),
                                               G_DBUS_CALL_FLAGS_NONE, kLookTimeoutMs, nullptr, nullptr));
}

bool serviceThere(GDBusConnection* bus) {
    if (const Variant owned = askBus(bus, "NameHasOwner", g_variant_new("(s)", kService), "(b)")) {
        gboolean has = FALSE;
        g_variant_get(owned.get(), "(b)", &has);
        if (has) {
            return true;
        }
    }
    bool activatable = false;
    if (const Variant names = askBus(bus, "ListActivatableNames", nullptr, "(as)")) {
        GVariantIter* iter = nullptr;
        g_variant_get(names.get(), "(as)", &iter);
        const std::unique_ptr<GVariantIter, Unref> owned(iter);
        const gchar* name = nullptr;
        while (g_variant_iter_next(iter, "&s", &name)) {
            activatable = activatable || g_strcmp0(name, kService) == 0;
        }
    }
    return activatable;
}

} // namespace

void GioNotices::Unref::operator()(_GDBusConnection* bus) const {
    g_object_unref(bus);
}

GioNotices::GioNotices() {
    if (!sessionBusNamed()) {
        return;
    }
    bus_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    available_ = bus_ && serviceThere(bus_.get());
}

GioNotices::~GioNotices() {
    if (bus_) {
        // What was sent goes out before the connection goes.
        g_dbus_connection_flush_sync(bus_.get(), nullptr, nullptr);
    }
}

void GioNotices::notify(std::string_view summary, std::string_view body) {
    if (!available_) {
        return;
    }
    const std::string summaryText(summary);
    const std::string bodyText(body);
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "transient", g_variant_new_boolean(TRUE));
    // No callback: sent without waiting for an answer (GLib marks it so).
    g_dbus_connection_call(bus_.get(), kService, "/org/freedesktop/Notifications", kService, "Notify",
                           g_variant_new("(susssasa{sv}i)", "trainer-run", 0U, "", summaryText.c_str(),
                                         bodyText.c_str(), &actions, &hints, kShownMs),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}
