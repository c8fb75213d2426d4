#include "app/ui/compositor.h"

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace {

template <typename Reply>
auto owned(Reply* reply)
{
    return std::unique_ptr<Reply, void (*)(void*)>(reply, std::free);
}

} // namespace

bool windowsCanBeTranslucent()
{
    // The offscreen platform offers this interface too, without a connection behind it.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return true;

    // A compositor announces itself by owning this selection.
    constexpr char kSelection[] = "_NET_WM_CM_S0";
    xcb_connection_t* server = x11->connection();
    const auto name =
        owned(xcb_intern_atom_reply(server, xcb_intern_atom(server, 0, sizeof(kSelection) - 1, kSelection), nullptr));
    if (!name)
        return false;
    const auto selection =
        owned(xcb_get_selection_owner_reply(server, xcb_get_selection_owner(server, name->atom), nullptr));
    return selection && selection->owner != XCB_NONE;
}
