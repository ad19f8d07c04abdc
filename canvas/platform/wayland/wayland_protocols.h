#pragma once
// The Wayland protocol headers, with every call of their inline request functions routed to the
// library opened at run time (wayland_library.h): nothing here links libwayland-client. The
// interface descriptions they name are compiled into the canvas from the protocols' XML.
#include "canvas/platform/wayland/wayland_library.h"

#define wl_proxy_marshal_flags (::nevrane::wl_proxy_marshal_flags)
#define wl_proxy_add_listener (::nevrane::wl_proxy_add_listener)
#define wl_proxy_destroy (::nevrane::wl_proxy_destroy)
#define wl_proxy_get_version (::nevrane::wl_proxy_get_version)
#define wl_proxy_set_user_data (::nevrane::wl_proxy_set_user_data)
#define wl_proxy_get_user_data (::nevrane::wl_proxy_get_user_data)

#include <wayland-client-protocol.h>

#include "pointer-constraints-unstable-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "tablet-unstable-v2-client-protocol.h"
#include "text-input-unstable-v3-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
