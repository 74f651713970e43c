/*
 * Turns a stored value into text, an integer, a real or bytes, switching on the variant's index (0
 * Null, 1 integer, 2 real, 3 text, 4 blob) and giving empty or zero, without an error, where no
 * conversion fits.
 */
#include <plat/db.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plat::db {

std::string Value::asText() const {
  switch (v_.index()) {
    case 1: return std::to_string(std::get<1>(v_));
    case 2: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.15g", std::get<2>(v_));
      return buf;
    }
    case 3: return std::get<3>(v_);
    case 4: {
      const Blob& b = std::get<4>(v_);
      return std::string(b.begin(), b.end());
    }
  }
  return {};
}

int64_t Value::asInteger() const {
  switch (v_.index()) {
    case 1: return std::get<1>(v_);
    case 2: {
      double d = std::get<2>(v_);
      if (std::isnan(d)) return 0;
      // A cast of a double outside the int64_t range is undefined, so large values stop at the
      // limits first. The cast drops the fraction: -2.7 gives -2.
      if (d >= 9.2e18) return INT64_MAX;
      if (d <= -9.2e18) return INT64_MIN;
      return static_cast<int64_t>(d);
    }
    case 3: {
      const std::string& s = std::get<3>(v_);
      // strtoll sets errno but does not clear it. "12abc" gives 12; "abc" and a number too large
      // give 0.
      errno = 0;
      char* end = nullptr;
      long long n = std::strtoll(s.c_str(), &end, 10);
      if (end == s.c_str() || errno == ERANGE) return 0;
      return n;
    }
  }
  return 0;
}

double Value::asReal() const {
  switch (v_.index()) {
    case 1: return static_cast<double>(std::get<1>(v_));
    case 2: return std::get<2>(v_);
    case 3: {
      const std::string& s = std::get<3>(v_);
      char* end = nullptr;
      double d = std::strtod(s.c_str(), &end);
      return end == s.c_str() ? 0.0 : d;
    }
  }
  return 0.0;
}

Blob Value::asBlob() const {
  if (v_.index() == 4) return std::get<4>(v_);
  if (v_.index() == 0) return {};
  std::string t = asText();
  return Blob(t.begin(), t.end());
}

}  // namespace plat::db
