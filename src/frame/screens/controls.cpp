/*
 * Builds the controls of the screens on Qt's widgets, so that callbacks run for what the user does
 * and not for what the program sets. Callbacks go out through answerUser, or through
 * blmform::perform for a check. In blmtextbox a lost focus, Enter and a box typed full lead to
 * leave(), which asks onCheck and then runs onLeave; m_leaving and m_entered keep one entry from
 * being answered twice. The choice controls listen to clicked, idClicked and activated, which Qt
 * does not send when the program sets a value. DepartmentBox ties its items to its departments by
 * position.
 */
#include "frame/screens/controls.h"

#include "frame/screens/blmform.h"
#include "platform/text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextDocument>

namespace tambu {
namespace {

// Refuses nothing: validate() rewrites the text in place, and QLineEdit takes over the rewritten
// text.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& text, int&) const override
    {
        text = uppern(text);
        return Acceptable;
    }
};

/// Drops the next press of the mouse if the button is up again by then. A press moves the focus before it is delivered;
/// when that opens a window, the window gets the release, and the control would wait for one for ever.
class OverduePressFilter : public QObject {
public:
    explicit OverduePressFilter(QObject* parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The second press of a quick pair arrives as a double click, so both types count as a
        // press.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        // One press is all it judges, dropped or not. It is still running its own eventFilter
        // here, hence deleteLater() and not delete.
        qApp->removeEventFilter(this);
        deleteLater();
        return !QApplication::mouseButtons().testFlag(static_cast<QMouseEvent*>(event)->button());
    }
};

// The focus chain is a ring, so the walk ends at the box itself when no other widget can take the
// tab; the result is never null.
const QWidget* nextTabStop(const QWidget& from)
{
    const QWidget* next = from.nextInFocusChain();
    while (next != &from && !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
        next = next->nextInFocusChain();
    return next;
}

// Gives an invalid date for a text of another form and for a day that does not exist, such as
// 31.02.2024.
QDate parseTypedDate(const QString& text)
{
    // The branch reset (?| numbers the groups alike in both alternatives: 1 is the day, 2 the
    // month, 3 the year. Dots come after both day and month or not at all, and without them both
    // need two digits.
    static const QRegularExpression forms(R"(^(?|(\d\d?)\.(\d\d?)\.|(\d\d)(\d\d))(\d\d|\d{4})$)");
    const QRegularExpressionMatch match = forms.match(text);
    if (!match.hasMatch())
        return {};
    int year = match.captured(3).toInt();
    // Two digits mean 1970 to 2069: 69 becomes 2069 and 70 becomes 1970.
    if (match.capturedLength(3) == 2)
        year += year < 70 ? 2000 : 1900;
    return {year, match.captured(2).toInt(), match.captured(1).toInt()};
}

} // namespace

blmlabel::blmlabel(const QString& text)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

blmlabel* blmlabel::wrapped(const QString& text)
{
    auto* label = new blmlabel(text);
    label->setWordWrap(true);
    return label;
}

blmlabel* blmlabel::bold(const QString& text)
{
    auto* label = new blmlabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// With 0 the box keeps QLineEdit's own limit and gets no width of its own.
blmtextbox::blmtextbox(int maxLength)
{
    if (maxLength > 0) {
        setMaxLength(maxLength);
        setCharacters(maxLength);
    }
}

blmtextbox* blmtextbox::display(const QString& text, int characters)
{
    auto* box = new blmtextbox;
    box->setReadOnly(true);
    // A click can still focus the box, so that its text can be selected and copied.
    box->setFocusPolicy(Qt::ClickFocus);
    QPalette colours = box->palette();
    colours.setBrush(QPalette::Base, colours.window());
    box->setPalette(colours);
    if (characters > 0)
        box->setCharacters(characters);
    // Of a text that is too long, the beginning says most.
    connect(box, &QLineEdit::textChanged, box, [box] { box->setCursorPosition(0); });
    // Setting the text it already has moves the cursor too.
    connect(box, &QLineEdit::cursorPositionChanged, box, [box] {
        // With the focus in the box the user may move the cursor and select. The call below ends
        // the chain of signals, since a cursor already at 0 does not move again.
        if (!box->hasFocus())
            box->setCursorPosition(0);
    });
    // Comes after the connections, so that the first text is shown from its beginning too.
    box->setText(text);
    return box;
}

blmtextbox* blmtextbox::numberDisplay(const QString& text, int characters)
{
    blmtextbox* box = display(text, characters);
    box->setAlignment(Qt::AlignRight);
    return box;
}

blmtextbox* blmtextbox::number(int maxLength, bool allowNegative)
{
    auto* box = new blmtextbox(maxLength);
    box->setAlignment(Qt::AlignRight);
    // An empty text passes, and so does a lone minus when negatives are allowed, so the caller
    // cannot count on finding a number.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(allowNegative ? "-?[0-9]*" : "[0-9]*"), box));
    return box;
}

QString blmtextbox::trimmedText() const
{
    return trimBlanks(text());
}

// A line edit has one validator, so this replaces the one that number() or DateBox has set.
void blmtextbox::setUpperCase()
{
    setValidator(new UpperCaseValidator(this));
}

void blmtextbox::setCharacters(int characters)
{
    // A box for a path or a long text takes the room there is, and scrolls.
    constexpr int longestFixed = 40;
    const int margins = 2;
    // Measured in zeros: a limit of 10 gives a width of 12 zeros, which may grow by an eighth. A
    // limit of 60 gives at least 42 and no upper bound.
    const int width = fontMetrics().horizontalAdvance(u'0') * (std::min(characters, longestFixed) + margins);
    setMinimumWidth(width);
    if (characters <= longestFixed)
        setMaximumWidth(width + width / 8);
}

void blmtextbox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A closed popup, such as the context menu, gives the focus back, and the user's selection
    // must survive that.
    if (isReadOnly() || event->reason() == Qt::PopupFocusReason)
        return;
    // The click that brings the focus is still to come, and would undo the selection.
    if (event->reason() == Qt::MouseFocusReason)
        QMetaObject::invokeMethod(this, &QLineEdit::selectAll, Qt::QueuedConnection);
    else
        selectAll();
}

void blmtextbox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Going to another window, opening a popup or closing the screen does not count as leaving the
    // box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason || !isVisible())
        return;
    // Read before leave(), whose callbacks may open a window that receives the release of the
    // button. A difference afterwards shows that the press still to be delivered is out of date.
    const Qt::MouseButtons held = QApplication::mouseButtons();
    leave();
    // Only after leave(), which needs it to see that Enter has already reported this text.
    // Cleared, it lets the next visit report again.
    m_entered.reset();
    if (event->reason() == Qt::MouseFocusReason && QApplication::mouseButtons() != held)
        new OverduePressFilter(this);
}

void blmtextbox::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(*event)) {
        // As QLineEdit would on this key, which is not handed to it.
        Q_EMIT editingFinished();
        // The key goes on to the default button, unless the text is refused or the screen has just closed.
        const bool refused = !enter();
        event->setAccepted(refused || !isVisible());
        return;
    }
    // Must be known before the key is handled. In a full box without a selection the key adds
    // nothing, and must not move the focus.
    const bool replacesOrAdds = hasSelectedText() || text().size() < maxLength();
    QLineEdit::keyPressEvent(event);
    // Backspace and Ctrl combinations carry control characters or no text, so they do not count as
    // typing.
    const bool typed = replacesOrAdds && !event->text().isEmpty() && event->text().front().isPrint();
    // With a limit of 4, typing 4 after 123 puts the cursor at 4 and moves on; a digit put in the
    // middle does not.
    if (typed && !hasSelectedText() && cursorPosition() == maxLength())
        passFocusOn();
}

/// False when the text is refused.
bool blmtextbox::leave()
{
    // A message shown by a callback takes the focus and brings focusOutEvent() back here. The
    // outer call is already dealing with the text.
    if (m_leaving)
        return true;
    const QScopedValueRollback<bool> leaving(m_leaving, true);
    // With a check it starts as false, so a check that does not get to give its answer counts as a
    // refusal.
    bool accepted = !onCheck;
    if (onCheck)
        blmform::of(*this).perform([&] { accepted = onCheck(); });
    // An unset m_entered differs from every text, even an empty one, so onLeave also runs after a
    // visit that changed nothing.
    if (accepted && m_entered != text())
        answerUser(*this, onLeave);
    return accepted;
}

/// Leaves the box without giving up the focus.
bool blmtextbox::enter()
{
    // Each Enter reports anew, even for the same text.
    m_entered.reset();
    const bool accepted = leave();
    // Read after onLeave, which may have changed the text or moved the focus. If the focus has
    // gone, focusOutEvent() has ended the visit and there is nothing to remember.
    if (accepted && window()->focusWidget() == this)
        m_entered = text();
    return accepted;
}

void blmtextbox::passFocusOn()
{
    // An Enter that follows is meant for the entry, so it must meet no other button than it would from the box.
    const auto* button = qobject_cast<const QPushButton*>(nextTabStop(*this));
    if (button && !button->isDefault())
        enter();
    else
        focusNextChild();
}

DateBox::DateBox()
    : blmtextbox(10)
{
    setPlaceholderText("dd.mm.åååå");
    setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9. ]*"), this));
    // Rewrites 010203 as the date 01.02.2003. The signal comes before leave() both on Enter and on
    // a lost focus, so onCheck and onLeave meet the rewritten text. A text that is no date stays
    // as typed.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (const QDate typed = date(); typed.isValid())
            setDate(typed);
    });
}

QDate DateBox::date() const
{
    return parseTypedDate(trimmedText());
}

void DateBox::setDate(QDate date)
{
    setText(dateText(date));
}

// An empty box passes, so date() can still be invalid after true.
bool DateBox::check()
{
    if (trimmedText().isEmpty() || date().isValid())
        return true;
    blmform::of(*this).app().ui().message("Ugyldig dato");
    setFocus();
    return false;
}

blmcheckbox::blmcheckbox(const QString& caption, bool checked)
    : QCheckBox(caption)
{
    setChecked(checked);
    connect(this, &QCheckBox::clicked, this, [this] { answerUser(*this, onClick); });
}

class blmoptiongroup::Option : public QRadioButton {
public:
    Option(const QString& caption, blmoptiongroup& group)
        : QRadioButton(caption)
        , m_group(group)
    {
    }

protected:
    // Qt's own arrows choose without a click, and only when they start from the chosen option.
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        const int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1
            : key == Qt::Key_Up || key == Qt::Key_Left               ? -1
                                                                     : 0;
        if (step == 0)
            return QRadioButton::keyPressEvent(event);
        const int last = static_cast<int>(group()->buttons().size());
        // Ids run from 1, and the clamp stops at the ends instead of going round: Down on the last
        // of three options stays at 3.
        QAbstractButton* next = group()->button(std::clamp(group()->id(this) + step, 1, last));
        next->setFocus(Qt::TabFocusReason);
        // At an end the option finds itself here, and must not report a choice already made. If
        // none was chosen, it is chosen now.
        if (!next->isChecked())
            next->click();
    }

    // Qt makes whichever option had the focus last the tab stop.
    void focusInEvent(QFocusEvent* event) override
    {
        QRadioButton::focusInEvent(event);
        m_group.placeTabStop();
    }

private:
    blmoptiongroup& m_group;
};

blmoptiongroup::blmoptiongroup(const QStringList& captions, Qt::Orientation orientation)
    : m_buttons(new QButtonGroup(this))
{
    auto* options =
        new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    options->setContentsMargins({});
    for (const QString& caption : captions) {
        auto* option = new Option(caption, *this);
        options->addWidget(option);
        // count() already includes the option just added, so the ids are 1, 2, 3 as value()
        // promises. The stretch is added after the loop and gets no id.
        m_buttons->addButton(option, options->count());
    }
    if (orientation == Qt::Horizontal)
        options->addStretch();
    setValue(1);
    // Toggling covers changes by the program too, so the tab stop follows both; the click below is
    // the user's alone.
    connect(m_buttons, &QButtonGroup::idToggled, this, &blmoptiongroup::placeTabStop);
    connect(m_buttons, &QButtonGroup::idClicked, this, [this] { answerUser(*this, onClick); });
}

int blmoptiongroup::value() const
{
    // checkedId() is -1 when nothing is chosen.
    return std::max(m_buttons->checkedId(), 0);
}

// A value that matches no id, such as 0, leaves every option unchosen.
void blmoptiongroup::setValue(int value)
{
    // An exclusive group would refuse to be left with nothing chosen.
    m_buttons->setExclusive(false);
    for (QAbstractButton* option : m_buttons->buttons())
        option->setChecked(m_buttons->id(option) == value);
    m_buttons->setExclusive(true);
    placeTabStop();
}

void blmoptiongroup::placeTabStop()
{
    // With nothing chosen the first option takes the tab stop, or the tab key could not reach the
    // group.
    for (QAbstractButton* option : m_buttons->buttons())
        option->setFocusPolicy(m_buttons->id(option) == std::max(value(), 1) ? Qt::StrongFocus : Qt::ClickFocus);
}

blmlistbox::blmlistbox(const QStringList& lines, int characters, int visibleLines)
    : m_room(characters, visibleLines)
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::Monospace);
    setFont(fixed);
    setModel(new QStringListModel(lines, this));
    // The items of a QStringListModel are editable, and a double click would otherwise open an
    // editor.
    setEditTriggers(NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    // Lets Enter work at once on the first line. An empty list gets an invalid index, which
    // keyPressEvent() tests for.
    setCurrentIndex(model()->index(0, 0));
    connect(this, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { answerUser(*this, onActivate, index.row()); });
}

QSize blmlistbox::sizeHint() const
{
    const int edges = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    // An empty list has no row to measure and gives -1, so the height of the font stands in.
    const int lineHeight = std::max(sizeHintForRow(0), fontMetrics().height());
    const int textWidth = fontMetrics().horizontalAdvance(QString(m_room.width() + 2, u'0'));
    return QSize(textWidth + edges, lineHeight * m_room.height() + edges).boundedTo(largestList);
}

void blmlistbox::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(*event) && onActivate && currentIndex().isValid())
        answerUser(*this, onActivate, currentIndex().row());
    else
        QListView::keyPressEvent(event);
}

blmcombobox::blmcombobox(const QStringList& items)
{
    setSizeAdjustPolicy(AdjustToContents);
    setMaxVisibleItems(20);
    // Filled before the signals are connected, so this is not noted as a change.
    FyllCombo(items);
    // Qt changes the index before it sends activated, so the flag is set in time. activated also
    // comes when the same item is picked again, which the flag filters out.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { m_changed = true; });
    connect(this, &QComboBox::activated, this, [this] {
        if (std::exchange(m_changed, false))
            answerUser(*this, onChoice);
    });
}

void blmcombobox::showPopup()
{
    // Picking the item that the program has set is no new choice.
    m_changed = false;
    QComboBox::showPopup();
}

// The blank item must stay at index 0: DepartmentBox counts its departments from index 1.
void blmcombobox::FyllCombo(const QStringList& items)
{
    clear();
    addItem(" ");
    addItems(items);
}

QString blmcombobox::chosenText() const
{
    return trimBlanks(currentText());
}

// The items stand in the order of m_departments, one place later. Refilling the list by itself
// would break chosen() and setDepartment().
DepartmentBox::DepartmentBox(Store& db)
    : m_departments(departmentChoices(db))
{
    QStringList items;
    for (const DepartmentChoice& choice : m_departments)
        items << choice.text();
    FyllCombo(items);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { setToolTip(plainToolTip(chosenText())); });
}

DepartmentChoice DepartmentBox::chosen() const
{
    // Item 3 is department 2 in the vector. The blank item and an index of -1 give an empty
    // choice.
    return currentIndex() > 0 ? m_departments.at(static_cast<std::size_t>(currentIndex() - 1)) : DepartmentChoice();
}

DepartmentKey DepartmentBox::department() const
{
    return {GetLevrNr(), GetLevrAvdNr()};
}

QString DepartmentBox::GetLevrNr() const
{
    return chosen().orgnummer;
}

QString DepartmentBox::GetLevrAvdNr() const
{
    return chosen().avdelingsnr;
}

QString DepartmentBox::GetLevrNavn() const
{
    return uppern(trimBlanks(chosen().navn));
}

// The program's choice, so onChoice does not run. A department found at position 4 becomes item 5,
// after the blank one.
void DepartmentBox::setDepartment(const DepartmentKey& department)
{
    const auto found = std::ranges::find_if(m_departments, [&](const DepartmentChoice& choice) {
        return DepartmentKey{choice.orgnummer, choice.avdelingsnr} == department;
    });
    setCurrentIndex(found == m_departments.end() ? 0 : static_cast<int>(found - m_departments.begin()) + 1);
}

blmlabel* labelFor(const QString& text, QWidget* field)
{
    auto* label = new blmlabel(text);
    label->setBuddy(field);
    return label;
}

blmcontainer* framed(const QString& title, QLayout* content)
{
    auto* frame = new blmcontainer(title);
    frame->setLayout(content);
    return frame;
}

// A null pointer at both ends centres what is between them. The row has no parent until the caller
// puts it in a layout.
QHBoxLayout* inRow(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets) {
        if (widget)
            row->addWidget(widget);
        else
            row->addStretch();
    }
    return row;
}

QString plainToolTip(const QString& text)
{
    // Markup is escaped and so shown as it was written; other text is returned unchanged.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text;
}

} // namespace tambu
