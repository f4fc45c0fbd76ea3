#pragma once

#include "frame/choices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>

#include <functional>
#include <optional>

class QButtonGroup;

// The controls of every screen, with the program's defaults. Their callbacks answer the user only, never a change
// made by the program, and run through blmform::perform().

namespace tambu {

using blmcontainer = QGroupBox;
using blmpageframe = QTabWidget;

/// Shows its text as it is, never as rich text.
class blmlabel : public QLabel {
public:
    explicit blmlabel(const QString& text = {});

    /// For an explanation that may run over several lines.
    static blmlabel* wrapped(const QString& text);
    static blmlabel* bold(const QString& text);
};

/// Selects its text when it gets the focus, and passes the focus on when the user has typed it full.
class blmtextbox : public QLineEdit {
public:
    /// A box with a limit is about as wide as that many characters.
    explicit blmtextbox(int maxLength = 0);

    /// A box that only shows a value, and is skipped by the tab key.
    static blmtextbox* display(const QString& text = {}, int characters = 0);
    /// The same, right-aligned.
    static blmtextbox* numberDisplay(const QString& text = {}, int characters = 0);
    /// Takes a whole number, right-aligned.
    static blmtextbox* number(int maxLength, bool allowNegative = false);

    QString trimmedText() const;
    /// Turns letters into capitals as they are typed.
    void setUpperCase();

    /// Asked before onLeave. False refuses the text, and with it the Enter that was to press the default button.
    std::function<bool()> onCheck;
    /// When the user leaves the box for another control, or presses Enter in it; not again for the text just entered.
    std::function<void()> onLeave;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setCharacters(int characters);
    bool leave();
    bool enter();
    void passFocusOn();

    bool m_leaving = false;
    std::optional<QString> m_entered; ///< the text with which the box was left while it kept the focus
};

/// A date as dd.mm.yyyy, or none. Also takes ddmmyyyy, ddmmyy and d.m.yy.
class DateBox : public blmtextbox {
public:
    DateBox();

    /// Empty for an empty box, and for a text that is no date.
    QDate date() const;
    void setDate(QDate date);
    /// For a text that is no date, says "Ugyldig dato", takes the focus and gives false. Ask before using date().
    bool check();
};

class blmcheckbox : public QCheckBox {
public:
    explicit blmcheckbox(const QString& caption, bool checked = false);

    std::function<void()> onClick;
};

/// Options of which one is chosen, the first to begin with. Tab stops at the chosen one, and the arrows choose.
class blmoptiongroup : public QWidget {
public:
    explicit blmoptiongroup(const QStringList& captions, Qt::Orientation orientation = Qt::Vertical);

    /// From 1; 0 for none.
    int value() const;
    void setValue(int value);

    std::function<void()> onClick;

private:
    class Option;

    void placeTabStop();

    QButtonGroup* m_buttons;
};

/// Lines of plain text in a fixed-width font.
class blmlistbox : public QListView {
public:
    /// Asks for room for that many characters and lines.
    blmlistbox(const QStringList& lines, int characters, int visibleLines);

    /// A double click or Enter on a line, counted from 0.
    std::function<void(int line)> onActivate;

protected:
    QSize sizeHint() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize m_room; ///< in characters and lines
};

/// A drop-down list that begins with a blank item, which means that nothing is chosen.
class blmcombobox : public QComboBox {
public:
    explicit blmcombobox(const QStringList& items = {});

    /// Replaces the items after the blank one, and leaves the blank one chosen.
    void FyllCombo(const QStringList& items);
    /// Without blanks at its ends; empty for the blank item.
    QString chosenText() const;

    /// When another item has been chosen.
    std::function<void()> onChoice;

    void showPopup() override;

private:
    bool m_changed = false;
};

/// The drop-down list of workshop departments. The chosen item becomes its tooltip.
class DepartmentBox : public blmcombobox {
public:
    explicit DepartmentBox(Store& db);

    // All are empty for the blank item.
    DepartmentKey department() const;
    QString GetLevrNr() const;
    QString GetLevrAvdNr() const;
    QString GetLevrNavn() const;

    /// Chooses the department's item, or the blank one when it has none.
    void setDepartment(const DepartmentKey& department);

private:
    DepartmentChoice chosen() const;

    std::vector<DepartmentChoice> m_departments;
};

/// A label that is the field's buddy, for layouts other than a form.
blmlabel* labelFor(const QString& text, QWidget* field);

/// Adds a row to the form and returns the field.
template <class Field>
Field* addField(QFormLayout* form, const QString& label, Field* field)
{
    form->addRow(labelFor(label, field), field);
    return field;
}

/// A titled frame around a layout.
blmcontainer* framed(const QString& title, QLayout* content);

/// The widgets side by side from the left; a null pointer among them takes up the spare room.
QHBoxLayout* inRow(std::initializer_list<QWidget*> widgets);

/// Makes text from outside safe as a tooltip, which Qt would otherwise try as rich text.
QString plainToolTip(const QString& text);

} // namespace tambu
