/*
 * Carries values between Qt types and a prepared SQLite statement. Binding moves m_bound on from
 * parameter to parameter; texts and dates are laid in m_texts, where SQLite reads them without a
 * copy. step() wants every parameter bound and sets m_read back, so that each row is read from its
 * first column. reset() must come before the next round of binding.
 */
#include "platform/statement.h"

#include "platform/short_text.h"
#include "platform/text.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

namespace tambu {
namespace {

constexpr auto momentFormat = u"yyyy-MM-dd HH:mm:ss";
constexpr std::size_t dateLength = 10;

// Fills from the right, so that a short number gets leading zeros: 7 in two places becomes "07".
// Digits beyond the count are lost.
void writeDigits(std::string& text, std::size_t start, std::size_t count, int number)
{
    for (std::size_t at = start + count; at > start; number /= 10)
        text[--at] = static_cast<char>('0' + number % 10);
}

int readDigits(std::string_view digits)
{
    int number = 0;
    for (const char digit : digits)
        number = number * 10 + (digit - '0');
    return number;
}

// The view points into SQLite's memory and holds only until the next step or reset. NULL comes out
// empty.
std::string_view textOf(const SQLite::Column& column)
{
    // Asked for as a text, the value would first be copied to get a terminating zero.
    const auto* const text = static_cast<const char*>(column.getBlob());
    return {text, static_cast<std::size_t>(column.getBytes())};
}

} // namespace

Statement::Statement(SQLite::Database& database, const std::string& sql)
    : m_statement(std::make_unique<SQLite::Statement>(database, sql))
    , m_texts(static_cast<std::size_t>(m_statement->getBindParameterCount()))
{
}

Statement::~Statement() = default;

// m_texts counts from 0 and SQLite's parameters from 1: the first call returns m_texts[0] and
// leaves m_bound at 1, the number to bind it to. One value too many makes at() throw.
std::string& Statement::nextText()
{
    return m_texts.at(static_cast<std::size_t>(m_bound++));
}

void Statement::bind(std::int64_t number)
{
    m_statement->bind(++m_bound, number);
}

void Statement::bind(QStringView text)
{
    text = withoutTrailingBlanks(text);
    std::string& utf8 = nextText();
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        utf8.resize(static_cast<std::size_t>(text.size()));
        std::transform(text.begin(), text.end(), utf8.begin(), [](QChar c) { return c.toLatin1(); });
    } else {
        utf8 = text.toUtf8().toStdString();
    }
    m_statement->bindNoCopy(m_bound, utf8);
}

void Statement::bind(QDate date)
{
    if (!date.isValid()) {
        m_statement->bind(++m_bound);
        return;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    std::string& text = nextText();
    text.assign(dateLength, '-');
    // Only years from 1 to 9999 fit the four places; 12000 is stored as 9999.
    writeDigits(text, 0, 4, std::clamp(year, 1, 9999));
    writeDigits(text, 5, 2, month);
    writeDigits(text, 8, 2, day);
    m_statement->bindNoCopy(m_bound, text);
}

void Statement::bind(const QDateTime& moment)
{
    if (moment.isValid())
        bind(moment.toString(momentFormat));
    else
        m_statement->bind(++m_bound);
}

void Statement::bind(const SqlValues& values)
{
    for (const SqlValue& value : values)
        std::visit([this](const auto& held) { bind(held); }, value);
}

bool Statement::step()
{
    if (static_cast<std::size_t>(m_bound) != m_texts.size())
        throw std::logic_error("The statement was given too few values");
    m_read = 0;
    return m_statement->executeStep();
}

void Statement::reset() noexcept
{
    m_statement->tryReset();
    // The old values stay bound in SQLite, but with the count at 0 step() refuses to run until
    // each is given anew.
    m_bound = 0;
}

int Statement::columnCount() const
{
    return m_statement->getColumnCount();
}

std::int64_t Statement::readNumber()
{
    return m_statement->getColumn(m_read++).getInt64();
}

void Statement::read(QString& text)
{
    const std::string_view utf8 = textOf(m_statement->getColumn(m_read++));
    if (utf8.empty())
        text = QString();
    else if (utf8.size() == 1)
        text = textOfOneCharacter(static_cast<unsigned char>(utf8.front()));
    else
        text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void Statement::read(QDate& date)
{
    const std::string_view text = textOf(m_statement->getColumn(m_read++));
    // NULL or too short a text gives an invalid date. Of a longer one, such as a stored moment,
    // only the first ten characters count.
    date = text.size() < dateLength
        ? QDate()
        : QDate(readDigits(text.substr(0, 4)), readDigits(text.substr(5, 2)), readDigits(text.substr(8, 2)));
}

void Statement::read(QDateTime& moment)
{
    QString text;
    read(text);
    moment = QDateTime::fromString(text, momentFormat);
}

} // namespace tambu
