#include "platform/linux/WindowExport.h"
#include "platform/linux/PortalAnswers.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>
#include <xdg-foreign-unstable-v2-client-protocol.h>

#include <cstring>

namespace platform {

namespace {

class X11Export : public WindowExport {
public:
    explicit X11Export(WId id) : m_id(id) {}
    QString parentWindow() const override { return parentWindowHandle(QStringLiteral("xcb"), m_id); }

private:
    WId m_id;
};

// Owners of the Wayland objects the export is made of, each destroyed by
// its own request.
struct QueueDelete {
    void operator()(wl_event_queue *queue) const { wl_event_queue_destroy(queue); }
};
struct WrapperDelete {
    void operator()(wl_display *wrapper) const { wl_proxy_wrapper_destroy(wrapper); }
};
struct RegistryDelete {
    void operator()(wl_registry *registry) const { wl_registry_destroy(registry); }
};
struct ExporterDelete {
    void operator()(zxdg_exporter_v2 *exporter) const { zxdg_exporter_v2_destroy(exporter); }
};
struct ExportedDelete {
    void operator()(zxdg_exported_v2 *exported) const { zxdg_exported_v2_destroy(exported); }
};

// The export on a queue of its own, so that its answers are read here,
// never dispatched on Qt's queue (nor Qt's on ours). The handle lives as
// long as this object: the compositor forgets it once the export is gone.
class WaylandExport : public WindowExport {
public:
    QString parentWindow() const override { return QStringLiteral("wayland:") + m_handle; }

    static std::unique_ptr<WaylandExport> make(wl_display *display, wl_surface *surface)
    {
        auto made = std::unique_ptr<WaylandExport>(new WaylandExport);
        made->m_queue.reset(wl_display_create_queue(display));
        if (!made->m_queue)
            return nullptr;
        made->m_wrapper.reset(static_cast<wl_display *>(wl_proxy_create_wrapper(display)));
        if (!made->m_wrapper)
            return nullptr;
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(made->m_wrapper.get()), made->m_queue.get());
        made->m_registry.reset(wl_display_get_registry(made->m_wrapper.get()));
        if (!made->m_registry)
            return nullptr;
        wl_registry_add_listener(made->m_registry.get(), &RegistryListener, made.get());
        // The globals, then the handle: each a round trip on our queue,
        // which the compositor answers at once.
        if (wl_display_roundtrip_queue(display, made->m_queue.get()) < 0 || !made->m_exporter)
            return nullptr;
        made->m_exported.reset(zxdg_exporter_v2_export_toplevel(made->m_exporter.get(), surface));
        if (!made->m_exported)
            return nullptr;
        zxdg_exported_v2_add_listener(made->m_exported.get(), &ExportedListener, made.get());
        if (wl_display_roundtrip_queue(display, made->m_queue.get()) < 0 || made->m_handle.isEmpty())
            return nullptr;
        return made;
    }

private:
    WaylandExport() = default;

    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
    {
        auto *self = static_cast<WaylandExport *>(data);
        if (std::strcmp(interface, zxdg_exporter_v2_interface.name) == 0 && !self->m_exporter)
            self->m_exporter.reset(
                static_cast<zxdg_exporter_v2 *>(wl_registry_bind(registry, name, &zxdg_exporter_v2_interface, 1)));
    }
    static void globalRemove(void *, wl_registry *, uint32_t) {}
    static void handle(void *data, zxdg_exported_v2 *, const char *handle)
    {
        static_cast<WaylandExport *>(data)->m_handle = QString::fromUtf8(handle);
    }

    static constexpr wl_registry_listener RegistryListener{&WaylandExport::global, &WaylandExport::globalRemove};
    static constexpr zxdg_exported_v2_listener ExportedListener{&WaylandExport::handle};

    // Destroyed from the last member up: the export, the exporter, the
    // registry, the wrapper, then the queue they were on.
    std::unique_ptr<wl_event_queue, QueueDelete> m_queue;
    std::unique_ptr<wl_display, WrapperDelete> m_wrapper;
    std::unique_ptr<wl_registry, RegistryDelete> m_registry;
    std::unique_ptr<zxdg_exporter_v2, ExporterDelete> m_exporter;
    std::unique_ptr<zxdg_exported_v2, ExportedDelete> m_exported;
    QString m_handle;
};

} // namespace

std::unique_ptr<WindowExport> exportWindow(QWindow &window)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        const WId id = window.winId();
        return id ? std::make_unique<X11Export>(id) : nullptr;
    }
    if (!platform.startsWith(QLatin1String("wayland")) || !window.isVisible())
        return nullptr;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native)
        return nullptr;
    auto *display = static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
    auto *surface = static_cast<wl_surface *>(native->nativeResourceForWindow("surface", &window));
    if (!display || !surface)
        return nullptr;
    return WaylandExport::make(display, surface);
}

} // namespace platform
