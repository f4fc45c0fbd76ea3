#pragma once

#include <QString>

#include <source_location>
#include <stdexcept>

namespace tambu {

/// Where a call was written.
struct Location {
    const char* function = ""; ///< as the compiler spells it
    int line = 0;

    /// The bare name of the function; inside a lambda, of the function that the lambda is written in.
    QString routine() const;

#ifdef __cpp_lib_source_location
    static constexpr Location here(std::source_location place = std::source_location::current())
    {
        return {place.function_name(), static_cast<int>(place.line())};
    }
#else // the clang that builds the fuzzers
    static constexpr Location here(const char* function = __builtin_FUNCTION(), int line = __builtin_LINE())
    {
        return {function, line};
    }
#endif
};

/// The numbers under which failures are logged and shown. Other failures of the store carry SQLite's own code.
namespace errorNumber {
inline constexpr int unknown = 0;
inline constexpr int fileMissing = 1;
inline constexpr int fileInUse = 108;
inline constexpr int recordInUse = 109;
inline constexpr int writeFailed = 1105;
inline constexpr int accessDenied = 1705;
inline constexpr int corrupted = 2091;
} // namespace errorNumber

/// A failure that the routine did not expect. All of it is logged and shown, so it must hold no secret and no
/// patient's data: the details of a statement are its text, never its values.
class Failure : public std::runtime_error {
public:
    Failure(int number, const QString& message, QString details = {}, Location location = Location::here())
        : std::runtime_error(message.toStdString())
        , m_number(number)
        , m_details(std::move(details))
        , m_location(location)
    {
    }

    int number() const { return m_number; }
    QString message() const { return QString::fromUtf8(what()); }
    const QString& details() const { return m_details; }
    Location location() const { return m_location; }

private:
    int m_number;
    QString m_details;
    Location m_location;
};

} // namespace tambu
