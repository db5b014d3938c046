// The controls on the offscreen platform: typing, committing, choosing, addresses, images and the
// factory that builds them from a layout description.
#include "implementation/uiframework/controls/ChoiceControls.h"
#include "implementation/uiframework/controls/ControlFactory.h"
#include "implementation/uiframework/controls/FdtEdit.h"
#include "implementation/uiframework/controls/FdtButtonControl.h"
#include "implementation/uiframework/controls/FdtCaptionControl.h"
#include "implementation/uiframework/controls/FdtIPAddressControl.h"
#include "implementation/uiframework/controls/ImageControl.h"
#include "implementation/uiframework/controls/NumericControls.h"
#include "implementation/uiframework/controls/TextControl.h"
#include "implementation/uiframework/core/ControlStatus.h"
#include "implementation/uiframework/core/XmlHelpers.h"
#include "implementation/uiframework/tests/UiFixture.h"
#include "implementation/uiframework/views/ApplicationViews.h"

#include <QFrame>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace uiframework;
using namespace uiframework::testing;

namespace {

// Gives each test an empty view in the fixture's splitter and short ways to load, add and leave a
// control. The view is a member and is not registered with the controller, so it is destroyed
// here, before the base class takes down the splitter and controller it uses.
class ControlsTest : public UiFixture {
protected:
    ControlsTest() : view(&splitter)
    {
        view.SetController(&controller);
        view.SetViewId(5);
        // Both the outer window and the inner one that holds the controls are sized by hand, as
        // most tests never show them.
        view.GetWindow()->resize(700, 400);
        view.GetWindowHandle()->resize(700, 400);
    }

    // The element of a ControlData text (kept alive by `document_`).
    msxml::XmlNode Data(std::u16string_view text)
    {
        // The text must be well formed, because the result is dereferenced unchecked. The next
        // call replaces the document, so an element should be used at once and not kept.
        document_ = *LoadXmlText(text);
        return document_.documentElement();
    }

    // Brings a control into the view in the order the tests rely on: the tag first, then Create
    // for its windows, then AddControl. Settings that shape the windows, such as the choices of an
    // option group, have to be made before this call.
    template <class Control>
    Control& Add(Control* control, std::u16string tag)
    {
        control->SetTag(tag);
        control->Create();
        EXPECT_TRUE(view.AddControl(control));
        return *control;
    }

    static int Icon(const QWidget* window) { return CFdtControlBase::ShownIconId(window); }

    // Sends the event directly, because a window that is not active gets no real focus changes.
    // Delivery is synchronous, so the commit has happened on return.
    static void FocusOut(QWidget* widget)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(widget, &out);
    }

    CGenericApplicationView view;
    msxml::XmlDocument document_;
};

} // namespace

TEST_F(ControlsTest, TextCommitsOnEnterOrFocusLossOnlyWhenModified)
{
    auto& text = Add(new CFdtTextControl(1, &view, &controller, true), u"T");
    text.LoadControlData(Data(u"<ControlData tag='T' value='5' label='Speed' unit='ms'>"
                              u"<Validator type='numericRange' min='0' max='10'/></ControlData>"));
    QLineEdit* edit = text.GetEdit();
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(text.GetUnitWindow()), u"ms");
    EXPECT_TRUE(model.events.empty());  // loading commits nothing

    // Enter and focus loss both ask for a commit, and neither raises an event while the text is as
    // it was loaded.
    QTest::keyClick(edit, Qt::Key_Return);
    FocusOut(edit);
    EXPECT_TRUE(model.events.empty());  // nothing typed

    // The key is appended to the loaded "5", giving "50" against a maximum of 10. The check runs
    // with the keystroke, the event waits for the commit.
    QTest::keyClicks(edit, "0");
    EXPECT_EQ(Icon(text.GetIconWindow()), status::kIconInvalid);  // "50" is out of range, at once
    EXPECT_FALSE(text.GetIconWindow()->toolTip().isEmpty());
    EXPECT_TRUE(model.events.empty());
    QTest::keyClick(edit, Qt::Key_Return);
    // A value out of range is still sent, marked invalid, so the edit model learns of it. The
    // commit clears the modified mark, and the next Enter sends nothing.
    EXPECT_EQ(model.events, (std::vector<std::string>{"text:1:T:50:invalid"}));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(model.events.size(), 1u);

    // Selecting first makes the key replace the text, so the value is "7" and not "507".
    edit->selectAll();
    QTest::keyClicks(edit, "7");
    FocusOut(edit);
    EXPECT_EQ(model.events.back(), "text:1:T:7");
    EXPECT_EQ(text.GetStatus(), status::kValid);

    // The model refuses from here on: 8 is within the range, so the invalid status comes from the
    // refusal, and the model's words become the tool-tip.
    model.rejectWith = u"Refused";
    edit->selectAll();
    QTest::keyClicks(edit, "8");
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(text.GetStatus(), status::kInvalid);
    EXPECT_EQ(text.GetIconWindow()->toolTip(), QStringLiteral("Refused"));

    // With icon tool-tips, a refreshing value explains itself.
    text.LoadControlData(Data(u"<ControlData tag='T' value='1' refreshing='1'/>"));
    EXPECT_EQ(text.GetIconWindow()->toolTip(), QStringLiteral("This value is read from device periodically!"));
    text.LoadControlData(Data(u"<ControlData tag='T' value='123456789' stringLength='5' enabled='0' visible='false'/>"));
    // stringLength 5 cuts the nine digits to "12345", and the cursor goes behind the last one.
    EXPECT_EQ(edit->text(), QStringLiteral("12345"));
    EXPECT_EQ(edit->cursorPosition(), 5);
    // A disabled text control becomes read-only.
    EXPECT_TRUE(edit->isReadOnly());
    // isHidden tells whether the widget itself was hidden; isVisible would be false here anyway,
    // as the parent window is not shown.
    EXPECT_TRUE(edit->isHidden());
    EXPECT_TRUE(text.GetLabelWindow()->isHidden());
}

// Types raw keys into a fresh control per case and compares what the input filter let through.
TEST_F(ControlsTest, NumericKeystrokesPerValueTypeAndEditFormat)
{
    struct Case {
        const char16_t* data;
        const char* keys;
        const char* shown;
    };
    // Without type or format no key passes. EUInt8 drops the minus and stops at three digits, so
    // 999 gets in: the filter limits length, not range. EInt8 allows a sign and three digits.
    // '%5.2f' takes five digits before the point and two after it, so of "123456.678" the 6 and
    // the final 8 are dropped. '%x' keeps hexadecimal digits, and '%4d' narrows EInt16 to four
    // digits besides the sign.
    const Case cases[] = {
        {u"<ControlData tag='N'/>", "12", ""},
        {u"<ControlData tag='N' valueType='EUInt8'/>", "-9999", "999"},
        {u"<ControlData tag='N' valueType='EInt8'/>", "-1285", "-128"},
        {u"<ControlData tag='N' valueType='EFloat'/>", "1e-5", "1e-5"},
        {u"<ControlData tag='N' valueType='EFloat' editFormat='%5.2f'/>", "123456.678", "12345.67"},
        {u"<ControlData tag='N' editFormat='%x'/>", "1fgZ", "1f"},
        {u"<ControlData tag='N' valueType='EInt16' editFormat='%4d'/>", "-12345", "-1234"},
    };
    // Control ids must differ within one view, so each case takes the next number, although the
    // tags are the same.
    int id = 10;
    for (const Case& c : cases) {
        auto& numeric = Add(new CFdtNumericControl(id++, &view, &controller, true), u"N");
        numeric.LoadControlData(Data(c.data));
        QTest::keyClicks(numeric.GetEdit(), c.keys);
        EXPECT_EQ(numeric.GetEdit()->text().toStdString(), c.shown) << Narrow(c.data);
    }
    // Backspace and the value's own spaces.
    auto& numeric = Add(new CFdtNumericControl(id++, &view, &controller), u"N");
    numeric.LoadControlData(Data(u"<ControlData tag='N' value='  42 ' valueType='EUInt16'/>"));
    EXPECT_EQ(numeric.GetEdit()->text(), QStringLiteral("42"));
    // Backspace has to get past the filter, which is there to judge typed characters.
    QTest::keyClick(numeric.GetEdit(), Qt::Key_Backspace);
    EXPECT_EQ(numeric.GetEdit()->text(), QStringLiteral("4"));
}

TEST_F(ControlsTest, HexadecimalCommitSendsDecimalAndABadTextRaisesNothing)
{
    auto& numeric = Add(new CFdtNumericControl(1, &view, &controller, true), u"H");
    numeric.LoadControlData(Data(u"<ControlData tag='H' value='' editFormat='%x'/>"));
    QLineEdit* edit = numeric.GetEdit();
    QTest::keyClicks(edit, "1F");
    QTest::keyClick(edit, Qt::Key_Return);
    // The text is read as hexadecimal and sent as decimal: 1 * 16 + 15 = 31. The field keeps what
    // the user typed.
    EXPECT_EQ(model.events, (std::vector<std::string>{"text:1:H:31"}));
    EXPECT_EQ(edit->text(), QStringLiteral("1F"));

    // An emptied field does not convert: no event, status 4 with the reason, nothing thrown.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Return);
    // The count is still 1 from the commit of "1F", so the failed commit sent nothing.
    EXPECT_EQ(model.events.size(), 1u);
    EXPECT_EQ(numeric.GetStatus(), status::kInvalid);
    EXPECT_EQ(numeric.GetIconWindow()->toolTip(), QStringLiteral("Input is empty"));
    // Nine digits of four bits need 36. Leaving the field follows the same rule as Enter: no
    // event, just the status and its reason.
    QTest::keyClicks(edit, "FFFFFFFFF");  // nine digits: beyond 32 bits
    FocusOut(edit);
    EXPECT_EQ(model.events.size(), 1u);
    EXPECT_EQ(numeric.GetIconWindow()->toolTip(), QStringLiteral("Value is out of range"));
    // Setting the text from code does not count as typing; the keys after it mark the field
    // modified, so the focus loss commits. Small letters are taken too: 15 * 16 + 15 = 255.
    edit->setText(QString());
    QTest::keyClicks(edit, "ff");
    FocusOut(edit);
    EXPECT_EQ(model.events.back(), "text:1:H:255");
    EXPECT_EQ(numeric.GetStatus(), status::kValid);
}

TEST_F(ControlsTest, PackedAsciiTypingAndPasteFilter)
{
    auto& packed = Add(new CFdtPackedAsciiControl(1, &view, &controller), u"P");
    // The control hands out its field as a QLineEdit; the cast is needed to reach PasteMessage.
    auto* edit = dynamic_cast<CFdtEdit*>(packed.GetEdit());
    ASSERT_NE(edit, nullptr);
    // Letters are turned into capitals as they are typed, and the backtick, brace and tilde are
    // dropped, while the space is kept.
    QTest::keyClicks(edit, "abc`{~ 1");
    EXPECT_EQ(edit->text(), QStringLiteral("ABC 1"));

    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("Tag_01"));
    edit->PasteMessage();
    EXPECT_EQ(edit->text(), QStringLiteral("TAG_01"));
    // One character outside the set refuses the whole paste; it is not filtered down to "TAG1",
    // and the old text stays.
    QApplication::clipboard()->setText(QStringLiteral("Tag~1"));
    edit->PasteMessage();
    EXPECT_EQ(edit->text(), QStringLiteral("TAG_01"));
    // Clipboard keys reach the edit as control characters and are consumed.
    QApplication::clipboard()->setText(QStringLiteral("X"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("TAG_01"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("TAG_0"));
}

TEST_F(ControlsTest, ComboBoxEventsAndStatus)
{
    auto& combo = Add(new CFdtComboBoxControl(1, &view, &controller, false), u"Baud");
    combo.LoadControlData(Data(u"<ControlData tag='Baud' value='b' modified='1'><ChoiceCollection>"
                               u"<Choice caption='9.6 kBit/s' tag='a'/><Choice caption='19.2 kBit/s' tag='b'/>"
                               u"</ChoiceCollection></ControlData>"));
    QComboBox* box = combo.GetComboBox();
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentIndex(), 1);
    // The status comes from the modified attribute of the load, and selecting the entry for 'b'
    // raises no event.
    EXPECT_EQ(combo.GetStatus(), status::kModified);
    EXPECT_EQ(box->maxVisibleItems(), 11);
    EXPECT_TRUE(model.events.empty());

    // Qt emits activated for a choice by the user and not when code sets the index. Emitting it
    // here plays the user without opening the list; the index comes from the argument.
    emit box->activated(0);
    EXPECT_EQ(model.events, (std::vector<std::string>{"combo:Baud:a:0"}));
    model.rejectWith = u"Not with this master";
    emit box->activated(1);
    EXPECT_EQ(combo.GetStatus(), status::kInvalid);
    EXPECT_EQ(combo.GetIconWindow()->toolTip(), QStringLiteral("Not with this master"));

    // Without "value" nothing is shown; "available" 0 still selects.
    combo.LoadControlData(Data(u"<ControlData tag='Baud'/>"));
    EXPECT_EQ(box->currentIndex(), -1);
    // A load starts afresh: the refusal from the choice before is gone.
    EXPECT_EQ(combo.GetStatus(), status::kValid);
    combo.LoadControlData(Data(u"<ControlData tag='Baud' value='a' available='0'/>"));
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(combo.GetStatus(), status::kNotAvailable);
    // A boolean that cannot be read ends the load with an exception, unlike in a layout
    // description, where such a text just counts as not enabled.
    EXPECT_THROW(combo.LoadControlData(Data(u"<ControlData tag='Baud' enabled='yes'/>")), std::runtime_error);
}

TEST_F(ControlsTest, OptionGroupEventsAndStatus)
{
    auto* option = new CFdtOptionControl(1, &view, &controller);
    CChoiceCollection choices;
    choices.Add(CChoice(u"Off", u"0"));
    choices.Add(CChoice(u"On", u"1"));
    // Comes before Add, because Create builds one radio button per choice.
    option->SetChoices(choices);
    Add(option, u"Mode");
    ASSERT_EQ(option->GetButtons().size(), 2u);
    EXPECT_TRUE(option->GetButtons()[0]->isChecked());  // the first when none is selected
    option->LoadControlData(Data(u"<ControlData tag='Mode' value='1'/>"));
    EXPECT_TRUE(option->GetButtons()[1]->isChecked());
    EXPECT_FALSE(option->GetButtons()[0]->isChecked());

    option->GetButtons()[1]->click();
    EXPECT_TRUE(model.events.empty());  // already selected
    // The event carries the tag of the choice, "0" for Off, and not its position.
    option->GetButtons()[0]->click();
    EXPECT_EQ(model.events, (std::vector<std::string>{"option:Mode:0"}));
    model.rejectWith = u"no";
    option->GetButtons()[1]->click();
    EXPECT_EQ(option->GetStatus(), status::kInvalid);

    // A value that matches no choice clears both buttons, while a missing value further down falls
    // back to the first.
    option->LoadControlData(Data(u"<ControlData tag='Mode' value='9'/>"));
    EXPECT_FALSE(option->GetButtons()[0]->isChecked());
    EXPECT_FALSE(option->GetButtons()[1]->isChecked());
    option->LoadControlData(Data(u"<ControlData tag='Mode'/>"));
    EXPECT_TRUE(option->GetButtons()[0]->isChecked());
}

// A box is checked when its mask is wholly contained in the value, and a click sets or clears the
// bits of its mask. Masks may overlap, as 2 and 6 do here.
TEST_F(ControlsTest, BitEnumeratedGroupEventsAndStatus)
{
    auto* bits = new CFdtBitEnumeratedControl(1, &view, &controller);
    CBitEnumeratorList list;
    list.Add(CBitEnumerator(u"One", u"", 1));
    list.Add(CBitEnumerator(u"Two", u"second bit", 2));
    list.Add(CBitEnumerator(u"Six", u"", 6));
    list.Add(CBitEnumerator(u"None", u"", 0));
    bits->SetEnumerators(list);
    Add(bits, u"Flags");
    const auto& boxes = bits->GetCheckBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[1]->toolTip(), QStringLiteral("second bit"));

    bits->LoadControlData(Data(u"<ControlData tag='Flags' value='6'/>"));
    // Value 6 is binary 110: 6 AND 1 is 0, so One is off; 6 AND 2 is 2 and 6 AND 6 is 6, so Two
    // and Six are on.
    EXPECT_FALSE(boxes[0]->isChecked());
    EXPECT_TRUE(boxes[1]->isChecked());
    EXPECT_TRUE(boxes[2]->isChecked());
    EXPECT_TRUE(boxes[3]->isChecked());  // a mask of 0 is always checked

    boxes[2]->click();  // 6 AND NOT 6
    EXPECT_EQ(model.events, (std::vector<std::string>{"bits:Flags:0"}));
    EXPECT_TRUE(boxes[1]->isChecked());  // recomputed only by the next load
    boxes[3]->click();
    EXPECT_EQ(model.events.size(), 1u);  // the value did not change

    bits->LoadControlData(Data(u"<ControlData tag='Flags' value='1'>"
                               u"<Validator type='numericRange' min='2' max='7'/></ControlData>"));
    // The validator applies to loaded values too: 1 lies below the minimum of 2.
    EXPECT_EQ(bits->GetStatus(), status::kInvalid);
    // The load left this box off, since 1 AND 2 is 0, so the click adds its bit: 1 OR 2 = 3. That
    // is within the range, and the event carries no invalid mark.
    boxes[1]->click();
    EXPECT_EQ(model.events.back(), "bits:Flags:3");
    bits->LoadControlData(Data(u"<ControlData tag='Flags' value='-1' inconsistentFlag=''/>"));
    EXPECT_EQ(bits->GetValue(), 3u);  // not a decimal unsigned number: unchanged
    EXPECT_EQ(bits->GetStatus(), status::kInvalid);
    EXPECT_TRUE(bits->GetIconWindow()->toolTip().isEmpty());
    bits->LoadControlData(Data(u"<ControlData tag='Flags' value='7' available='0'/>"));
    // A value that is not available counts as 0 whatever was sent with it, unlike in the combo
    // box, which still selects its entry.
    EXPECT_EQ(bits->GetValue(), 0u);
    EXPECT_FALSE(boxes[0]->isChecked());
    EXPECT_EQ(bits->GetStatus(), status::kNotAvailable);
}

// Attaching uses windows that already exist instead of creating them: the four edits inside the
// frame become the parts of the address, in the order they were made.
TEST_F(ControlsTest, AnAttachedIpAddressWindowShowsTheAddressInItsOwnFields)
{
    QFrame address(view.GetWindowHandle());
    std::vector<CFdtEdit*> fields;
    for (int i = 0; i < 4; ++i)
        fields.push_back(new CFdtEdit(&address));
    // Declared after the frame and its fields, so it is destroyed while they still exist.
    CFdtIPAddressControl ip(2, &view, &controller);
    ip.Attach(nullptr, nullptr, &address);
    EXPECT_TRUE(ip.IsAttached());
    ip.LoadControlData(Data(u"<ControlData tag='Ip' value='172.16.5.9'/>"));
    EXPECT_EQ(ip.GetAddressText(), u"172.16.5.9");
    EXPECT_EQ(fields[3]->text(), "9");
    QTest::keyClicks(fields[0], "x");  // letters never reach a field
    EXPECT_EQ(fields[0]->text(), "172");
    address.setEnabled(false);
    // The state is taken over when attaching: the frame was disabled just before, so this second
    // control starts read-only.
    CFdtIPAddressControl disabled(3, &view, &controller);
    disabled.Attach(nullptr, nullptr, &address);
    EXPECT_TRUE(disabled.IsReadOnly());
}

// The commit depends on whether the focus leaves the address as a whole or just moves between its
// fields. That needs real focus changes, so this test shows and activates the window and stops if
// that fails.
TEST_F(ControlsTest, IpAddressParseAndCommitRules)
{
    auto& ip = Add(new CFdtIPAddressControl(1, &view, &controller), u"Ip");
    QWidget other(view.GetWindowHandle());
    other.setFocusPolicy(Qt::StrongFocus);
    splitter.show();
    view.GetWindow()->show();
    splitter.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&splitter));

    ip.LoadControlData(Data(u"<ControlData tag='Ip' value='192.168.0.1'/>"));
    EXPECT_EQ(ip.GetAddressText(), u"192.168.0.1");
    // Three parts, a part above 255 and a negative part: a text that is no address is shown as
    // zeros.
    for (const char16_t* bad : {u"192.168.0", u"192.168.0.256", u"1.2.3.-4"}) {
        ip.LoadControlData(Data(std::u16string(u"<ControlData tag='Ip' value='") + bad + u"'/>"));
        EXPECT_EQ(ip.GetAddressText(), u"0.0.0.0");
    }
    // Leaving the field of a stored text that is no address writes nothing.
    ip.GetField(0)->setFocus();
    other.setFocus();
    EXPECT_TRUE(model.events.empty());

    ip.LoadControlData(Data(u"<ControlData tag='Ip' value='10.0.0.1'/>"));
    ip.GetField(3)->setFocus();
    // The last field holds "1"; it is emptied and then gets "2", so the address becomes 10.0.0.2.
    QTest::keyClick(ip.GetField(3), Qt::Key_Backspace);
    QTest::keyClicks(ip.GetField(3), "2");
    // The address is edited by now, yet moving between its fields is not leaving it, so nothing is
    // sent.
    ip.GetField(2)->setFocus();  // another field of the same address
    EXPECT_TRUE(model.events.empty());
    other.setFocus();
    // Leaving sends the whole address once, as a single text.
    EXPECT_EQ(model.events, (std::vector<std::string>{"text:1:Ip:10.0.0.2"}));
    ip.GetField(1)->setFocus();
    QTest::keyClick(ip.GetField(1), Qt::Key_Return);  // Enter commits also unchanged
    EXPECT_EQ(model.events.size(), 2u);
    EXPECT_EQ(model.events.back(), "text:1:Ip:10.0.0.2");

    // Pastes and letters never reach a field.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    dynamic_cast<CFdtEdit*>(ip.GetField(0))->PasteMessage();
    QTest::keyClick(ip.GetField(0), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(ip.GetField(0), "x");
    EXPECT_EQ(ip.GetField(0)->text(), QStringLiteral("10"));

    model.rejectWith = u"Address in use";
    // The address is the same as before, but Enter sends it all the same, and the model's refusal
    // sets the status.
    QTest::keyClick(ip.GetField(1), Qt::Key_Return);
    EXPECT_EQ(ip.GetStatus(), status::kInvalid);
}

TEST_F(ControlsTest, ButtonAndCaption)
{
    auto& button = Add(new CFdtButtonControl(1, &view, &controller), u"Go");
    button.GetButton()->click();
    // A button without an action id reports -1, so the edit model has to tell it by its tag.
    EXPECT_EQ(model.events, (std::vector<std::string>{"action:-1:Go"}));
    button.LoadControlData(Data(u"<ControlData label='Start' enabled='0'/>"));
    EXPECT_EQ(button.GetButton()->text(), QStringLiteral("Start"));
    // A button is really disabled, whereas a text field just turns read-only.
    EXPECT_FALSE(button.GetButton()->isEnabled());

    auto& caption = Add(new CFdtCaptionControl(2, &view, &controller), u"C");
    // Without a label the line takes the whole default size of 400 by 20.
    EXPECT_EQ(caption.GetSeparator()->geometry(), QRect(0, 0, 400, 20));
    caption.SetLabel(u"Timing");
    // The trailing space is the gap between text and line. The width depends on the font of the
    // platform, so it is measured and not written as a number.
    const int start = QFontMetrics(caption.GetWindow()->font()).horizontalAdvance(QStringLiteral("Timing "));
    EXPECT_EQ(caption.GetSeparator()->geometry(), QRect(start, 0, 400 - start, 20));
    // The etched line lies on rows 9 and 10 of a 20-pixel caption.
    const QImage line = caption.GetSeparator()->grab().toImage();
    const QColor face = caption.GetSeparator()->palette().color(QPalette::Button);
    EXPECT_EQ(line.pixelColor(10, 8), face);
    EXPECT_NE(line.pixelColor(10, 9), face);
    EXPECT_NE(line.pixelColor(10, 10), face);
    EXPECT_EQ(line.pixelColor(10, 11), face);
}

TEST_F(ControlsTest, ImageControlFromATemporaryImage)
{
    QTemporaryDir dir;
    QImage image(4, 3, QImage::Format_RGB32);
    // Magenta stands for transparent: one blue pixel on it shows below that the background is
    // replaced by the button colour and the rest is kept. BMP stores colours exactly, so they can
    // be compared.
    image.fill(QColor(255, 0, 255));
    image.setPixel(1, 1, qRgb(0, 0, 255));
    const QString path = dir.filePath(QStringLiteral("logo.bmp"));
    ASSERT_TRUE(image.save(path));

    auto* control = new CFdtImageControl(1, &view, &controller);
    control->SetImagePath(path.toStdU16String());
    control->SetImageSize(100, 0);  // one side 0: the picture's own size
    control->SetActionId(12);
    control->Create();
    ASSERT_TRUE(control->HasBitmap());
    ASSERT_TRUE(view.AddControl(control));
    EXPECT_EQ(control->GetWidth(), 4);
    EXPECT_EQ(control->GetSize(), (LayoutSize{4, 3}));
    const QImage& shown = control->GetShownImage();
    EXPECT_EQ(shown.pixelColor(0, 0), control->GetWindow()->palette().color(QPalette::Button));
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(0, 0, 255));
    // The control was given no tag, so the entry ends after the action id.
    QTest::mouseClick(control->GetWindow(), Qt::LeftButton);
    EXPECT_EQ(model.events, (std::vector<std::string>{"action:12:"}));

    // A picture that does not load keeps the one shown.
    control->LoadControlData(Data(u"<ControlData imagePath='/nonexistent/other.bmp'/>"));
    EXPECT_TRUE(control->HasBitmap());
    // The new path is kept although its picture could not be loaded, so the path and the picture
    // shown can differ.
    EXPECT_EQ(control->GetImagePath(), u"/nonexistent/other.bmp");

    // The path is resolved when it is set, so no Create is needed. A relative one is put behind
    // the library folder; one that starts with a drive letter stays as it is.
    CFdtImageControl relative(2, &view, &controller);
    relative.SetImagePath(u"images/a.bmp");
    EXPECT_EQ(relative.GetImagePath(), LibraryFolder() + u"images/a.bmp");
    relative.SetImagePath(u"C:\\pictures\\a.bmp");
    EXPECT_EQ(relative.GetImagePath(), u"C:\\pictures\\a.bmp");
}

// Runs one description through the controller and checks which controls come out, then how
// settings made in the layout compare with those loaded later.
TEST_F(ControlsTest, FactoryBuildsEveryTypeFromALayout)
{
    QTemporaryDir dir;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString path = dir.filePath(QStringLiteral("picture.bmp"));
    ASSERT_TRUE(image.save(path));
    const std::u16string layout =
        u"<UILayoutDescription><NavigationArea><Entry assignedApplicationViewId='20'/></NavigationArea>"
        u"<ApplicationArea enableIconTooltip='1'><GenericView viewId='20' layoutManager='SingleColumnLayout'>"
        u"<FdtTextControl controlId='1' tag='t' label='Text' unit='s' enabled='true' stringLength='20' autoSize='1'/>"
        u"<FdtPackedAsciiControl controlId='2' tag='p'/>"
        u"<FdtButtonControl controlId='3' tag='b' label='Press' actionId='4'/>"
        u"<FdtComboBoxControl controlId='4' tag='c'><ChoiceCollection><Choice caption='A' tag='a'/>"
        u"</ChoiceCollection></FdtComboBoxControl>"
        u"<FdtImageControl controlId='5' tag='i' imagePath='" +
        path.toStdU16String() +
        u"'/>"
        u"<FdtImageControl controlId='50' tag='missing'/>"
        u"<FdtBitEnumeratedControl controlId='6' tag='e'><BitEnumerator value='1' label='Bit'/></FdtBitEnumeratedControl>"
        u"<FdtCaptionControl controlId='7' tag='cap' label='Caption'><OverwriteSize controlWidth='0' controlHeight='0'/>"
        u"</FdtCaptionControl>"
        u"<FdtStaticTextControl controlId='8' tag='s' label='Static'/>"
        u"<FdtOptionControl controlId='9' tag='o'><Choice caption='X' tag='x'/><Choice caption='Y' tag='y'/>"
        u"</FdtOptionControl>"
        u"<FdtIPAddressControl controlId='10' tag='ip' value='1.2.3.4'/>"
        u"<fdttextcontrol controlId='11'/><FdtNumericControl controlId='12'/>"
        u"</GenericView></ApplicationArea></UILayoutDescription>";
    controller.SetLayoutDescription(layout);
    auto* built = dynamic_cast<CApplicationViewBase*>(controller.FindApplicationView(20));
    ASSERT_NE(built, nullptr);
    // Ten of the thirteen elements become controls. Number 50 is an image without a path, 11 has
    // its type name in small letters, and 12 is a type the factory does not build, although the
    // class can be created directly as in the tests above.
    const std::vector<std::pair<int, std::u16string>> expected = {
        {1, u"FdtTextControl"},      {2, u"FdtPackedAsciiControl"}, {3, u"FdtButtonControl"},
        {4, u"FdtComboBoxControl"},  {5, u"FdtImageControl"},       {6, u"FdtBitEnumeratedControl"},
        {7, u"FdtCaptionControl"},   {8, u"FdtStaticTextControl"},  {9, u"FdtOptionControl"},
        {10, u"FdtIPAddressControl"}};
    EXPECT_EQ(built->GetControlCount(), expected.size());
    for (const auto& [id, type] : expected) {
        IFdtControl* control = built->FindControl(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_EQ(control->GetTypeName(), type);
    }
    EXPECT_EQ(built->FindControl(50), nullptr);
    EXPECT_EQ(built->FindControl(11), nullptr);
    EXPECT_EQ(built->FindControl(12), nullptr);

    auto* text = dynamic_cast<CFdtTextControl*>(built->FindControl(1));
    EXPECT_TRUE(text->GetEdit()->isReadOnly());  // only exactly "1" enables
    // A refresh asks again whether editing is allowed, and the model does allow it; the layout's
    // own setting still wins.
    text->Refresh();
    EXPECT_TRUE(text->GetEdit()->isReadOnly());  // read-only for good
    // With autoSize the field must hold stringLength characters of the widest kind, 20 times a W,
    // plus 6 pixels. This is a lower bound, as the font differs between platforms.
    EXPECT_GE(text->GetValueWidth(), 20 * QFontMetrics(built->GetWindowHandle()->font()).horizontalAdvance(QLatin1Char('W')) + 6);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(text->GetUnitWindow()), u"s");
    auto* caption = dynamic_cast<CFdtCaptionControl*>(built->FindControl(7));
    // A size of 0 in OverwriteSize overwrites nothing, so the default of 400 by 20 remains.
    EXPECT_EQ(caption->GetWindow()->size(), QSize(400, 20));
    EXPECT_EQ(dynamic_cast<CFdtIPAddressControl*>(built->FindControl(10))->GetAddressText(), u"1.2.3.4");
    EXPECT_EQ(dynamic_cast<CFdtComboBoxControl*>(built->FindControl(4))->GetComboBox()->count(), 1);
    // The icon tool-tips of the application area reach the choice controls.
    auto* combo = dynamic_cast<CFdtComboBoxControl*>(built->FindControl(4));
    combo->LoadControlData(Data(u"<ControlData tag='c' modified='1'/>"));
    EXPECT_EQ(combo->GetIconWindow()->toolTip(), QStringLiteral("This value is modified!"));

    // Observer: nothing is editable whatever the ControlData says.
    model.editAllowed = false;
    auto* packed = dynamic_cast<CFdtTextControl*>(built->FindControl(2));
    packed->LoadControlData(Data(u"<ControlData tag='p' value='A' enabled='1'/>"));
    EXPECT_TRUE(packed->GetEdit()->isReadOnly());
    model.editAllowed = true;
    // The control still remembers enabled='1' from its load, so the refresh alone makes it
    // editable again, without new ControlData.
    controller.RefreshAllViews();
    EXPECT_FALSE(packed->GetEdit()->isReadOnly());
}
