// The general exception class, internal consistency checks and message formatting.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <variant>

// Every error of the components; foundation units derive their own classes from it.
class Exception : public std::exception {
public:
  explicit Exception(std::string AMessage) : FMessage(std::move(AMessage)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

// An object was assigned from an object of a class it cannot copy.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// A release of an address that the allocator never handed out.
class EInvalidPointer : public Exception {
public:
  using Exception::Exception;
};

// A failed internal consistency check: ordinary input never reaches one.
class EAssertionFailed : public Exception {
public:
  using Exception::Exception;
};

// Raises EAssertionFailed naming the check when Condition is false.
void Assert(bool Condition, const char* What);

// One argument of Format: an integer, a double or a text.
using TFormatArg = std::variant<long long, double, std::string>;

// Fills a message template. Understands %d, %u, %x, %s, %f, %e, %g and %%, each with optional
// "-", width and ".precision" (widths count characters); %f has two decimals unless a precision
// is given, and every fixed-point number uses DecimalSeparator().
std::string Format(const std::string& Template, std::initializer_list<TFormatArg> Args);

// The user's decimal separator: taken from the environment's locale on first use, settable
// (tests fix it).
char DecimalSeparator();
void SetDecimalSeparator(char Separator);

// A double as fixed-point text with Digits decimals and DecimalSeparator().
std::string FloatToStrF(double Value, int Digits);
