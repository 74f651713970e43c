#pragma once
// QmbFuncLib: the document-access library of ".vpf" documents and ".mvpf"
// document lists (formats in README.md).  Every entry answers 0 on success
// and a QMB_ code otherwise; text buffers are QMB_TEXT_SIZE bytes.
#include <plat/export.h>

#include <cstdint>

inline constexpr uint32_t QMB_TEXT_SIZE = 1024;
// Keyword, title and jump text of a list record fit 256-byte buffers.
inline constexpr uint32_t QMB_FIELD_SIZE = 256;

inline constexpr int32_t QMB_BAD_ARGUMENT = 1;
inline constexpr int32_t QMB_NOT_FOUND = 2;      // the file cannot be opened
inline constexpr int32_t QMB_BAD_FORMAT = 3;     // the file is no document or list of ours
inline constexpr int32_t QMB_NO_SUCH_RECORD = 4;  // a record or page outside the file, or one that is damaged
inline constexpr int32_t QMB_BAD_REFERENCE = 5;  // a command text naming no page file of the document
inline constexpr int32_t QMB_WRITE_FAILED = 6;
inline constexpr int32_t QMB_NO_ANNOTATIONS = 7;  // the document has no annotation file

// Interface: one per process, its context kept and not used.
NV_ENTRY int32_t QmbOpenInterface(void* context, const char* documentPath, void** interfaceOut);
NV_ENTRY int32_t QmbCloseInterface(void* interfaceHandle);

// Document lists.  Records count from 1.
NV_ENTRY int32_t QmbMvpfOpen(const char* path, void** list);
NV_ENTRY int32_t QmbMvpfClose(void* list);
NV_ENTRY int32_t QmbMvpfGetRecCount(void* list, uint32_t* count);
// The record's line as stored (QMB_TEXT_SIZE bytes).
NV_ENTRY int32_t QmbMvpfGetRecStr(void* list, uint32_t record, char* out);
NV_ENTRY int32_t QmbMvpfGetKeywordStr(void* list, uint32_t record, char* out);
NV_ENTRY int32_t QmbMvpfGetTitleStr(void* list, uint32_t record, char* out);
NV_ENTRY int32_t QmbMvpfGetJampPage(void* list, uint32_t record, char* out);
// The document path, made absolute against the list's folder (QMB_TEXT_SIZE bytes).
NV_ENTRY int32_t QmbMvpfGetVpfPath(void* list, uint32_t record, char* out);

// Documents.  A new document is written when its handle is closed; one
// made over an existing document keeps that document's annotation file.
NV_ENTRY int32_t QmbVpfOpen(const char* path, void** document);
NV_ENTRY int32_t QmbVpfNewOpen(const char* path, void** document);
NV_ENTRY int32_t QmbVpfClose(void* document);
NV_ENTRY int32_t QmbVpfGetPageCount(void* document, uint32_t* count);
// The command texts in page order: `first` 1 starts again at page 1.
NV_ENTRY int32_t QmbVpfGetFleCommandStr(void* document, int32_t first, char* out);
NV_ENTRY int32_t QmbVpfSetFleCommandStr(void* document, int32_t first, const char* text);

// Page files: the file a command text names is copied to `target`: with
// mode 1 the full page image, with mode 0 the display image, or the full
// image when the page has none (`highRes` then 0).  Names resolve in the
// current folder.
NV_ENTRY int32_t QmbAcsLoadImageFile(const char* command, const char* target);
NV_ENTRY int32_t QmbAcsLoadImageFileEx(const char* command, const char* target, int32_t mode, int32_t* highRes);
NV_ENTRY int32_t QmbGetPageData(void* document, uint32_t page, char* out);
// The document's annotations (an Original document) copied to `target`.
NV_ENTRY int32_t QmbAcsLoadRqtnFile(const char* documentPath, const char* target);
NV_ENTRY int32_t QmbAcsUpdateRqtnFile(const char* documentPath, const char* original);
// Copies page files that the command texts name outside the document's
// folder into it and rewrites the texts to their plain names.
NV_ENTRY int32_t QmbAcsUpdateVpfFile(const char* documentPath);
