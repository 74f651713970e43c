// The desktop's shell: folders through xdg-open, files through the shared
// MIME database and the desktop's default program (GIO reads both), whose
// Exec line is filled here and started from an argument list.
#include <plat/shell.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <plat/path.h>

#include <unistd.h>

#include "gio_library.h"

namespace plat::shell {
namespace {

struct GFree {
  void operator()(void* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFree>;

struct GUnref {
  void operator()(void* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GRef = std::unique_ptr<T, GUnref>;

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

// GIO's content type of an existing file (name and content); null when
// there is no file or no type.
GText contentType(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return nullptr;
  GRef<GFile> gfile(g_file_new_for_path(path.c_str()));
  GRef<GFileInfo> info(
      g_file_query_info(gfile.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
  const char* type = info ? g_file_info_get_content_type(info.get()) : nullptr;
  return GText(type ? g_strdup(type) : nullptr);
}

// One argument of an Exec line as written: its text and, for each byte,
// whether it stood inside double quotes (field codes count only outside).
struct RawArgument {
  std::string text;
  std::vector<bool> quoted;
};

std::optional<std::vector<RawArgument>> splitExec(std::string_view exec) {
  std::vector<RawArgument> out;
  RawArgument current;
  bool inArgument = false, inQuotes = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    char c = exec[i];
    if (inQuotes) {
      if (c == '"') {
        inQuotes = false;
      } else if (c == '\\') {
        if (i + 1 >= exec.size()) return std::nullopt;
        char next = exec[++i];
        if (next != '"' && next != '`' && next != '$' && next != '\\') return std::nullopt;
        current.text += next;
        current.quoted.push_back(true);
      } else {
        current.text += c;
        current.quoted.push_back(true);
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inArgument) out.push_back(std::move(current));
      current = {};
      inArgument = false;
      continue;
    }
    inArgument = true;
    if (c == '"') {
      inQuotes = true;
    } else {
      current.text += c;
      current.quoted.push_back(false);
    }
  }
  if (inQuotes) return std::nullopt;
  if (inArgument) out.push_back(std::move(current));
  return out;
}

constexpr std::string_view kRootVariable = "NORVALENT_ROOT=";

// An entry the suite's setup wrote names the root it was installed for.
// With several roots installed side by side the last install owns the
// entries, so such an entry may start another root's program on that
// root's files.  Its Exec line ("env NORVALENT_ROOT=<root> <root>/.../
// <folder>/<program> ...") is turned to this process's own: the program of
// the same folder and name beside this program's folder (or in it), the
// root this process works on, the program's folder as current folder.
// False when this installation has no such program: the other root's is
// not started in its place.
bool toOwnSuiteProgram(std::vector<std::string>& args, const std::string& entryRoot, std::string& folder) {
  size_t at = 0;
  if (path::fileNameOf(args[0]) == "env") {
    for (at = 1; at < args.size() && args[at].find('=') != std::string::npos; ++at)
      if (args[at].starts_with(kRootVariable)) args[at] = std::string(kRootVariable) + path::suiteRoot();
  }
  if (at >= args.size()) return false;
  std::string& program = args[at];
  const std::string under = entryRoot.ends_with('/') ? entryRoot : entryRoot + "/";
  if (!program.starts_with(under)) return true;  // a program outside the root is nobody's own
  const std::string name = path::fileNameOf(program);
  const std::string ownFolder = path::programFolder();
  // An entry of this very root may also keep its own program.
  const std::string same = entryRoot == path::suiteRoot() ? program : std::string();
  for (const std::string& own :
       {path::join(path::folderOf(ownFolder), path::join(path::fileNameOf(path::folderOf(program)), name)),
        path::join(ownFolder, name), same}) {
    if (own.empty()) continue;
    if (::access(own.c_str(), X_OK) == 0) {
      program = own;
      folder = path::folderOf(own);
      return true;
    }
  }
  return false;
}

}  // namespace

ipc::Result openFolder(std::string_view folder) {
  if (folder.empty()) return ipc::Result::InvalidArgument;
  process::Process opener;
  const std::vector<std::string> args = {"xdg-open", std::string(folder)};
  return process::Process::start(args, {}, opener);
}

std::optional<std::vector<std::string>> desktopExecArguments(std::string_view exec, std::string_view path,
                                                             std::string_view name, std::string_view icon,
                                                             std::string_view entryFile) {
  std::optional<std::vector<RawArgument>> raw = splitExec(exec);
  if (!raw || raw->empty()) return std::nullopt;
  GText uri(g_filename_to_uri(std::string(path).c_str(), nullptr, nullptr));
  std::vector<std::string> out;
  bool fileGiven = false;
  for (const RawArgument& a : *raw) {
    std::string arg;
    bool dropIfEmpty = false;
    for (size_t i = 0; i < a.text.size(); ++i) {
      char c = a.text[i];
      if (c != '%' || a.quoted[i]) {
        arg += c;
        continue;
      }
      if (i + 1 >= a.text.size() || a.quoted[i + 1]) return std::nullopt;
      char code = a.text[++i];
      dropIfEmpty = true;
      switch (code) {
        case '%': arg += '%'; break;
        case 'f':
        case 'F':
          arg += path;
          fileGiven = true;
          break;
        case 'u':
        case 'U':
          arg += uri ? std::string(uri.get()) : std::string(path);
          fileGiven = true;
          break;
        case 'i':
          if (!icon.empty()) {
            out.push_back("--icon");
            arg += icon;
          }
          break;
        case 'c': arg += name; break;
        case 'k': arg += entryFile; break;
        case 'd':
        case 'D':
        case 'n':
        case 'N':
        case 'v':
        case 'm': break;
        default: return std::nullopt;
      }
    }
    if (arg.empty() && dropIfEmpty) continue;
    out.push_back(std::move(arg));
  }
  if (out.empty() || out.front().empty()) return std::nullopt;
  if (!fileGiven) out.emplace_back(path);
  return out;
}

OpenedFile openFile(std::string_view file, std::string_view folder) {
  OpenedFile out;
  std::error_code ec;
  std::string path = std::filesystem::absolute(std::filesystem::path(std::string(file)), ec).lexically_normal();
  struct stat st;
  if (file.empty() || ec || ::stat(path.c_str(), &st) != 0) {
    out.status = OpenStatus::FileMissing;
    return out;
  }
  GRef<GFile> gfile(g_file_new_for_path(path.c_str()));
  const GText content = contentType(path);
  const char* type = content.get();
  if (!type) {
    out.status = OpenStatus::NoApplication;
    return out;
  }
  GText mime(g_content_type_get_mime_type(type));
  out.mimeType = text(mime ? mime.get() : type);

  GRef<GAppInfo> app(g_app_info_get_default_for_type(type, FALSE));
  if (!app) {
    out.status = OpenStatus::NoApplication;
    return out;
  }
  out.application = text(g_app_info_get_id(app.get()));
  out.status = OpenStatus::StartFailed;
  if (!G_IS_DESKTOP_APP_INFO(app.get())) return out;
  auto* desktop = G_DESKTOP_APP_INFO(app.get());
  GText exec(g_desktop_app_info_get_string(desktop, "Exec"));
  if (!exec || !*exec) {
    // A program that D-Bus starts keeps no process of ours to wait for.
    if (!g_desktop_app_info_get_boolean(desktop, "DBusActivatable")) return out;
    GList files{gfile.get(), nullptr, nullptr};
    if (g_app_info_launch(app.get(), &files, nullptr, nullptr)) out.status = OpenStatus::HandedOver;
    return out;
  }
  GText icon(g_desktop_app_info_get_string(desktop, "Icon"));
  GText entryPath(g_desktop_app_info_get_string(desktop, "Path"));
  std::optional<std::vector<std::string>> args =
      desktopExecArguments(exec.get(), path, text(g_app_info_get_name(app.get())), text(icon.get()),
                           text(g_desktop_app_info_get_filename(desktop)));
  if (!args) return out;
  std::string entryFolder = text(entryPath.get());
  GText entryRoot(g_desktop_app_info_get_string(desktop, "X-Norvalent-Root"));
  if (entryRoot && *entryRoot && !toOwnSuiteProgram(*args, entryRoot.get(), entryFolder)) return out;
  std::string& program = args->front();
  if (program.find('/') == std::string::npos) {
    GText found(g_find_program_in_path(program.c_str()));
    if (!found) return out;
    program = found.get();
  }
  // A program that says it runs in a terminal shows nothing without one:
  // it starts in the desktop's terminal emulator, and is not started where
  // there is none.
  if (g_desktop_app_info_get_boolean(desktop, "Terminal")) {
    GText terminal;
    for (const char* name : {"x-terminal-emulator", "xterm"})
      if ((terminal = GText(g_find_program_in_path(name)))) break;
    if (!terminal) return out;
    args->insert(args->begin(), {terminal.get(), "-e"});
  }
  process::StartOptions options;
  options.currentFolder = !folder.empty() ? std::string(folder) : entryFolder;
  if (process::Process::start(*args, options, out.process) == ipc::Result::Ok) out.status = OpenStatus::Started;
  return out;
}

std::string defaultApplication(std::string_view file) {
  struct stat st;
  const std::string path(file);
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  const GText content = contentType(path);
  if (!content) return {};
  GRef<GAppInfo> app(g_app_info_get_default_for_type(content.get(), FALSE));
  return app ? text(g_app_info_get_id(app.get())) : std::string();
}

std::string mimeType(std::string_view file) {
  const GText type = contentType(std::string(file));
  if (!type) return {};
  GText mime(g_content_type_get_mime_type(type.get()));
  return text(mime ? mime.get() : type.get());
}

bool mimeTypeIs(std::string_view type, std::string_view base) {
  GText a(g_content_type_from_mime_type(std::string(type).c_str()));
  GText b(g_content_type_from_mime_type(std::string(base).c_str()));
  return a && b && g_content_type_is_a(a.get(), b.get());
}

std::string typeName(std::string_view file) {
  const GText type = contentType(std::string(file));
  if (!type) return {};
  GText description(g_content_type_get_description(type.get()));
  return text(description.get());
}

bool isExecutable(std::string_view file) {
  const std::string path(file);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
  const size_t slash = path.rfind('/');
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* program : {"exe", "com", "bat", "cmd", "scr", "msi", "desktop"})
      if (extension == program) return true;
  }
  char head[16] = {};
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  const size_t got = std::fread(head, 1, sizeof head, in);
  std::fclose(in);
  const std::string_view start(head, got);
  return start.starts_with("\x7f" "ELF") || start.starts_with("#!") || start.starts_with("MZ") ||
         start.starts_with("[Desktop Entry]");
}

bool runsAsProgram(std::string_view file) {
  if (isExecutable(file)) return true;
  // Scripts of every language the database knows are sub-classes of
  // application/x-executable; the rest run through a program of their own.
  static const char* const kProgramTypes[] = {
      "application/x-executable",
      "application/x-sharedlib",
      "application/x-object",
      "application/x-desktop",
      "application/x-ms-dos-executable",
      "application/vnd.microsoft.portable-executable",
      "application/x-msdownload",
      "application/x-msi",
      "application/x-ms-shortcut",
      "application/x-bat",
      "application/x-java-archive",
      "application/x-java-jnlp-file",
      "application/javascript",
      "application/ecmascript",
      "text/vbscript",
      "application/x-php",
      "application/vnd.appimage",
      "application/x-iso9660-appimage",
      "application/vnd.flatpak",
      "application/vnd.flatpak.ref",
  };
  const GText content = contentType(std::string(file));
  const char* type = content.get();
  if (!type) return true;  // a type that cannot be told is not trusted
  for (const char* program : kProgramTypes) {
    GText known(g_content_type_from_mime_type(program));
    if (g_content_type_is_a(type, known ? known.get() : program)) return true;
  }
  return false;
}

}  // namespace plat::shell
