// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WindowButtons.h"

#include <QGuiApplication>
#include <array>
#include <cstdint>
#include <cstdlib>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

namespace velmora {
namespace {

#if QT_CONFIG(xcb)
// The Motif window manager hints: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kHintFunctions = 1u << 0;
// Marks the decorations word as valid; a window manager ignores that word when this bit is clear.
constexpr std::uint32_t kHintDecorations = 1u << 1;
// Bits of the functions word. Bit 0, which would turn the list into exclusions, stays clear, so
// the bits set are the functions offered.
constexpr std::uint32_t kFunctionResize = 1u << 1;
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kFunctionClose = 1u << 5;
constexpr std::uint32_t kDecorationBorder = 1u << 1;
constexpr std::uint32_t kDecorationResizeHandles = 1u << 2;
constexpr std::uint32_t kDecorationTitle = 1u << 3;
constexpr std::size_t kMotifHintWords = 5;
constexpr const char kMotifHints[] = "_MOTIF_WM_HINTS";
#endif

}  // namespace

void OfferOnlyTitleAndBorder(QWidget& window, WindowOffer offer) {
#if QT_CONFIG(xcb)
    // Null when Qt runs on another platform such as Wayland; the window then keeps its buttons.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    // The length leaves out the terminating null: 15, not 16. The 0 has the server create the atom
    // if it does not exist yet.
    const auto atomCookie =
        xcb_intern_atom(connection, 0, sizeof(kMotifHints) - 1, kMotifHints);
    // Waits for the server's answer; the reply is the caller's to release with free.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, atomCookie, nullptr);
    if (!atom) return;
    std::uint32_t functions = kFunctionMove;
    std::uint32_t decorations = kDecorationBorder | kDecorationTitle;
    // MoveOnly keeps functions at 4; closing makes it 36, and resizing too makes it 38, with
    // decorations going from 10 to 14.
    if (offer != WindowOffer::MoveOnly) functions |= kFunctionClose;
    if (offer == WindowOffer::ResizeAndClose) {
        functions |= kFunctionResize;
        decorations |= kDecorationResizeHandles;
    }
    const std::array<std::uint32_t, kMotifHintWords> hints{kHintFunctions | kHintDecorations,
                                                           functions, decorations, 0, 0};
    // With format 32 the length counts words, so 5, not 20 bytes.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()), atom->atom, atom->atom, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    // xcb buffers requests; without the flush the change could wait there unsent.
    xcb_flush(connection);
    std::free(atom);
#else
    (void)window;
    (void)offer;
#endif
}

}  // namespace velmora
