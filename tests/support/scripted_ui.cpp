/*
 * Plays the user's part without a window: questions take the next scripted answer, and messages,
 * errors and prints are kept for a test to read. Message and question overrides end in show and
 * ask, so `shown` holds both kinds in the order they came. Signs of life go to onProgress, where a
 * test can act in the middle of the work. textOf flattens a report through one linesOf overload
 * per kind of block.
 */
#include "support/scripted_ui.h"

#include "frame/screens/printing.h"

#include <gtest/gtest.h>

namespace tambu::test {
namespace {

QStringList linesOf(const Report::Fields& block)
{
    QStringList lines = {block.heading};
    for (const Report::Field& field : block.fields)
        lines << field.label + " | " + field.value;
    return lines;
}

QStringList linesOf(const Report::Table& block)
{
    QStringList headings;
    for (const Report::Column& column : block.columns)
        headings << column.heading;
    QStringList lines = {block.heading, headings.join(" | ")};
    for (const Report::Row& row : block.rows)
        lines << row.cells.join(" | ");
    return lines;
}

QStringList linesOf(const Report::Listing& block)
{
    return block.head + block.lines;
}

QStringList linesOf(const Report::Paragraph& block)
{
    return {block.text};
}

} // namespace

bool ScriptedUi::messageBox(const MessageBox& box)
{
    // Any set of buttons but a lone Ok counts as a question and uses up an answer.
    if (box.buttons != MessageBox::Buttons::Ok)
        return ask(box.text);
    show(box.text);
    return true;
}

ErrorChoice ScriptedUi::blm0300(const QString& error, const QString& details, const QString& location)
{
    requireNothingOpen();
    errors << error + u' ' + details;
    if (errorChoices.empty()) {
        ADD_FAILURE() << "Unexpected failure at " << location.toStdString() << ": " << errors.last().toStdString();
        return ErrorChoice::Abort;
    }
    // The choice is copied out and removed before progress runs, so an onProgress callback may
    // queue further choices without disturbing this one.
    const ErrorChoice choice = errorChoices.front();
    errorChoices.pop_front();
    progress(error);
    return choice;
}

bool ScriptedUi::print(const Report& report)
{
    requireNothingOpen();
    // A failed print returns before it is recorded, so `printed` holds successful prints only.
    if (!printerWorks || (printsToFiles && !printToNewPdf(report, app()).made))
        return false;
    printed.push_back(report);
    return true;
}

void ScriptedUi::showStatus(const QStringList& lines)
{
    if (onProgress && !lines.isEmpty())
        onProgress(lines.join(u'\n'));
}

void ScriptedUi::show(const QString& text)
{
    requireNothingOpen();
    shown << text;
}

bool ScriptedUi::ask(const QString& text)
{
    // Recorded first, so that a question without an answer still stands in `shown`.
    show(text);
    if (answers.empty()) {
        ADD_FAILURE() << "Unexpected question: " << text.toStdString();
        return false;
    }
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedUi::progress(const QString& text) const
{
    if (onProgress)
        onProgress(text);
}

QString textOf(const Report& report)
{
    QStringList lines = {report.title, report.subtitle};
    for (const Report::Block& block : report.blocks)
        lines += std::visit([](const auto& content) { return linesOf(content); }, block);
    return lines.join(u'\n') + u'\n';
}

} // namespace tambu::test
