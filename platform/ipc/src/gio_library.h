#pragma once
// GIO, bound at the shell's first use rather than at the start: it reads
// the shared MIME database and the desktop's associations only when a file
// or a program is opened, and loading it (with its mount and SELinux
// libraries) would cost every program's start.  Every use of a GIO
// function in this library goes through the table below; include this
// header in place of GIO's.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <plat/system_library.h>

namespace plat::shell::detail {

// With the functions of GObject that its objects need, so that GObject too
// loads only with GIO.
#define PLAT_SHELL_GIO_FUNCTIONS(X) \
  X(g_object_unref) \
  X(g_type_check_instance_cast) \
  X(g_type_check_instance_is_a) \
  X(g_app_info_get_default_for_type) \
  X(g_app_info_get_id) \
  X(g_app_info_get_name) \
  X(g_app_info_launch) \
  X(g_content_type_from_mime_type) \
  X(g_content_type_get_description) \
  X(g_content_type_get_mime_type) \
  X(g_content_type_is_a) \
  X(g_desktop_app_info_get_boolean) \
  X(g_desktop_app_info_get_filename) \
  X(g_desktop_app_info_get_string) \
  X(g_desktop_app_info_get_type) \
  X(g_file_info_get_content_type) \
  X(g_file_new_for_path) \
  X(g_file_query_info)

struct GioLibrary {
  PLAT_SHELL_GIO_FUNCTIONS(PLAT_SYSTEM_FUNCTION)
};

// The table, bound at the first call (from any thread).
const GioLibrary& gioLibrary();

}  // namespace plat::shell::detail

// The library's own table filling sees the names as they are.
#ifndef PLAT_SHELL_GIO_LIBRARY_SOURCE
#define g_object_unref (::plat::shell::detail::gioLibrary().g_object_unref)
#define g_type_check_instance_cast (::plat::shell::detail::gioLibrary().g_type_check_instance_cast)
#define g_type_check_instance_is_a (::plat::shell::detail::gioLibrary().g_type_check_instance_is_a)
#define g_app_info_get_default_for_type (::plat::shell::detail::gioLibrary().g_app_info_get_default_for_type)
#define g_app_info_get_id (::plat::shell::detail::gioLibrary().g_app_info_get_id)
#define g_app_info_get_name (::plat::shell::detail::gioLibrary().g_app_info_get_name)
#define g_app_info_launch (::plat::shell::detail::gioLibrary().g_app_info_launch)
#define g_content_type_from_mime_type (::plat::shell::detail::gioLibrary().g_content_type_from_mime_type)
#define g_content_type_get_description (::plat::shell::detail::gioLibrary().g_content_type_get_description)
#define g_content_type_get_mime_type (::plat::shell::detail::gioLibrary().g_content_type_get_mime_type)
#define g_content_type_is_a (::plat::shell::detail::gioLibrary().g_content_type_is_a)
#define g_desktop_app_info_get_boolean (::plat::shell::detail::gioLibrary().g_desktop_app_info_get_boolean)
#define g_desktop_app_info_get_filename (::plat::shell::detail::gioLibrary().g_desktop_app_info_get_filename)
#define g_desktop_app_info_get_string (::plat::shell::detail::gioLibrary().g_desktop_app_info_get_string)
#define g_desktop_app_info_get_type (::plat::shell::detail::gioLibrary().g_desktop_app_info_get_type)
#define g_file_info_get_content_type (::plat::shell::detail::gioLibrary().g_file_info_get_content_type)
#define g_file_new_for_path (::plat::shell::detail::gioLibrary().g_file_new_for_path)
#define g_file_query_info (::plat::shell::detail::gioLibrary().g_file_query_info)
#endif
