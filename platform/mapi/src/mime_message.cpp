#include "mime_message.h"

#include <fcntl.h>
#include <gmime/gmime.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace plat::mapi {
namespace {

void gmimeInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

// An owned GObject reference.
template <class T>
struct Ref {
  T* p = nullptr;
  explicit Ref(T* q) : p(q) {}
  ~Ref() {
    if (p) g_object_unref(p);
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  T* get() const { return p; }
};

// Line breaks of the note text as one kind (LF); the writer makes them CRLF.
std::string unixLines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool isAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// The folded value of an unstructured header as RFC 2047 encoded words
// (UTF-8, base64) of at most 68 characters, one to a line, so that no line
// passes 78 even after "Subject: ".  GMime's own encoder keeps a run of
// multi-byte characters without blanks in one word of any length.
std::string encodedWordLines(std::string_view text) {
  std::string raw;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = std::min(text.size(), at + 42);  // 42 bytes: 56 of base64
    while (end < text.size() && end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    if (end == at) end = std::min(text.size(), at + 42);  // stray continuation bytes: cut anywhere
    gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(text.data() + at), end - at);
    raw += " =?UTF-8?B?";
    raw += b64;
    raw += "?=\n";
    g_free(b64);
    at = end;
  }
  return raw;
}

void addMailboxes(GMimeMessage* message, GMimeAddressType type, const std::vector<Party>& parties) {
  for (const Party& p : parties) {
    const std::string name = headerSafe(p.name);
    g_mime_message_add_mailbox(message, type, name == p.address ? "" : name.c_str(), p.address.c_str());
  }
}

// A temporary file no other process can name: created and unlinked at once.
int unnamedTemporaryFile() {
  std::error_code ec;
  std::string path = (std::filesystem::temp_directory_path(ec) / "nv-mail-XXXXXX").string();
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(path.c_str());
  return fd;
}

GMimeObject* textPart(const std::string& body) {
  GMimeTextPart* text = g_mime_text_part_new_with_subtype("plain");
  g_mime_text_part_set_text(text, unixLines(body).c_str());
  g_mime_text_part_set_charset(text, "utf-8");
  GMimePart* part = GMIME_PART(text);
  // 7-bit where the text allows it, quoted-printable otherwise (non-ASCII,
  // long lines): the session declares no 8BITMIME.
  g_mime_part_set_content_encoding(part, g_mime_part_get_best_content_encoding(part, GMIME_ENCODING_CONSTRAINT_7BIT));
  return GMIME_OBJECT(text);
}

// An attachment whose content is read from its file when it is written.
GMimeObject* filePart(const Attachment& a) {
  const std::string name = headerSafe(a.fileName.empty() ? a.path.substr(a.path.rfind('/') + 1) : a.fileName);
  const std::string type = mimeTypeOf(name);
  const size_t slash = type.find('/');
  GMimePart* part = g_mime_part_new_with_type(type.substr(0, slash).c_str(), type.substr(slash + 1).c_str());
  GError* error = nullptr;
  GMimeStream* file = g_mime_stream_fs_open(a.path.c_str(), O_RDONLY | O_CLOEXEC, 0, &error);
  if (!file) {
    if (error) g_error_free(error);
    g_object_unref(part);
    return nullptr;
  }
  GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(file, GMIME_CONTENT_ENCODING_DEFAULT);
  g_object_unref(file);
  g_mime_part_set_content(part, content);
  g_object_unref(content);
  g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
  g_mime_part_set_filename(part, name.c_str());
  g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
  return GMIME_OBJECT(part);
}

}  // namespace

std::string mimeTypeOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "tif" || ext == "tiff") return "image/tiff";
  if (ext == "pdf") return "application/pdf";
  if (ext == "txt") return "text/plain";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  return "application/octet-stream";
}

int composedMessage(const Profile& profile, const Outgoing& m) {
  gmimeInitOnce();
  Ref<GMimeMessage> message(g_mime_message_new(TRUE));
  GMimeMessage* msg = message.get();
  addMailboxes(msg, GMIME_ADDRESS_TYPE_FROM, {Party{profile.senderName, profile.sender}});
  addMailboxes(msg, GMIME_ADDRESS_TYPE_TO, m.to);
  addMailboxes(msg, GMIME_ADDRESS_TYPE_CC, m.cc);
  const std::string subject = headerSafe(m.subject);
  g_mime_message_set_subject(msg, subject.c_str(), "utf-8");
  if (!isAscii(subject))
    if (GMimeHeader* h = g_mime_header_list_get_header(g_mime_object_get_header_list(GMIME_OBJECT(msg)), "Subject"))
      g_mime_header_set_raw_value(h, encodedWordLines(subject).c_str());
  GDateTime* now = g_date_time_new_now_local();
  g_mime_message_set_date(msg, now);
  g_date_time_unref(now);
  // The identifier names the sender's domain, as the message's author.
  const size_t at = profile.sender.rfind('@');
  const std::string domain = at == std::string::npos ? "localhost" : profile.sender.substr(at + 1);
  char* id = g_mime_utils_generate_message_id(domain.empty() ? "localhost" : domain.c_str());
  g_mime_message_set_message_id(msg, id);
  g_free(id);

  if (m.attachments.empty()) {
    Ref<GMimeObject> text(textPart(m.body));
    g_mime_message_set_mime_part(msg, text.get());
  } else {
    Ref<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
    Ref<GMimeObject> text(textPart(m.body));
    g_mime_multipart_add(mixed.get(), text.get());
    for (const Attachment& a : m.attachments) {
      Ref<GMimeObject> part(filePart(a));
      if (!part.get()) return kComposeUnreadable;
      g_mime_multipart_add(mixed.get(), part.get());
    }
    g_mime_message_set_mime_part(msg, GMIME_OBJECT(mixed.get()));
  }

  const int fd = unnamedTemporaryFile();
  if (fd < 0) return errno == ENOSPC || errno == EDQUOT ? kComposeDiskFull : kComposeNoMemory;
  GMimeFormatOptions* format = g_mime_format_options_new();
  g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_DOS);
  g_mime_format_options_set_param_encoding_method(format, GMIME_PARAM_ENCODING_METHOD_RFC2231);
  Ref<GMimeStream> out(g_mime_stream_fs_new(::dup(fd)));
  errno = 0;
  const bool written = g_mime_object_write_to_stream(GMIME_OBJECT(msg), format, out.get()) >= 0 &&
                       g_mime_stream_flush(out.get()) == 0;
  // A write that found no room fails with the file system's error; any
  // other failure is the reading of an attachment.
  const bool noRoom = !written && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG);
  g_mime_format_options_free(format);
  if (!written || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return noRoom ? kComposeDiskFull : kComposeUnreadable;
  }
  return fd;
}

}  // namespace plat::mapi
