#pragma once
// Value types of a fax send request in plain C strings: an owned text, a
// counted list of texts, a request (subject, comment, attachment paths) and
// a destination number with its alias.  Operations that can fail return a
// TelvoraStatus.  The values are never copied by the system; assignment
// copies the texts.
#include <plat/export.h>
#include <plat/message.h>

enum TelvoraStatus : int {
  TelvoraSuccess = 0,
  TelvoraNoMemory = 1,
  TelvoraBadIndex = 2,
  TelvoraNoText = 4,
  TelvoraBadCode = 11,
};

class PLAT_EXPORT TelvoraString {
 public:
  TelvoraString() = default;
  TelvoraString(const TelvoraString& other);
  TelvoraString& operator=(const TelvoraString& other);
  ~TelvoraString();

  // Holds a copy of the text (a null text: none).
  TelvoraStatus SetText(const char* text);
  // Copies at most n characters into the buffer of n + 1 bytes, NULs after
  // a shorter text and at position n; without a text an empty string and 4.
  TelvoraStatus GetText(int n, char* buffer) const;
  // The old text (none counts as empty) followed by the argument.
  TelvoraStatus Concatenate(const char* text);
  // The window's text (a window of this process).
  TelvoraStatus SetTextFromWindow(plat::message::HWND window);
  char* GetBuffer() const { return text_; }
  operator const char*() const { return text_; }

 private:
  char* text_ = nullptr;
};

class PLAT_EXPORT TelvoraStringArray {
 public:
  TelvoraStringArray() = default;
  TelvoraStringArray(const TelvoraStringArray& other);
  TelvoraStringArray& operator=(const TelvoraStringArray& other);
  ~TelvoraStringArray();

  // Grows to n texts (room for n + 1) or frees the texts from n on.
  TelvoraStatus SetListSize(int n);
  // Text i, growing the array to i + 1 texts first when needed.
  TelvoraStatus SetText(int i, const char* text);
  // A copy of every text of the source.
  TelvoraStatus SetArray(const TelvoraStringArray& source);
  // A copy of text i; 2 for an index outside the array.
  TelvoraStatus GetText(int i, TelvoraString& out) const;
  int GetCount() const { return count_; }

 private:
  void freeAll();

  TelvoraString* block_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
};

class PLAT_EXPORT TelvoraSend {
 public:
  TelvoraStatus SetSubjectString(const TelvoraString& subject);
  TelvoraStatus SetCommentString(const TelvoraString& comment);
  TelvoraStatus SetAttachmentsArray(const TelvoraStringArray& attachments);

  TelvoraString subject;
  TelvoraString comment;
  TelvoraStringArray attachments;
};

class PLAT_EXPORT TelvoraAddress {
 public:
  // Digits followed by nothing but hyphens (11 otherwise, the field unchanged).
  TelvoraStatus SetCountryCodeString(const char* text);
  TelvoraStatus SetAreaCodeString(const char* text);
  // Any non-empty text.
  TelvoraStatus SetLocalPhoneNumString(const char* text);
  TelvoraStatus SetFaxNameAliasString(const char* text);
  // With flag 0: one or more digits, then only hyphens; with a flag, any
  // text.  A null text is invalid, an empty one valid.
  static int IsValidCode(const char* text, int flag);

  TelvoraString countryCode;
  TelvoraString areaCode;
  TelvoraString localPhoneNum;
  TelvoraString faxNameAlias;
};
