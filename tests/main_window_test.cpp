// The window under QT_QPA_PLATFORM=offscreen.
#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QProgressBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/calculation_run.h"
#include "app/window_description.h"
#include "test_files.h"
#include "qt/main_window.h"
#include "qt/jobs_window.h"
#include "qt/setup_window.h"

namespace kestrova {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// Runs `press`; a message box that it opens is read and closed. Gives its text.
QString CloseMessageBoxDuring(const std::function<void()>& press) {
  // Stays empty unless a message box becomes the active modal widget while `press` runs. When more
  // than one box opens, the text of the last one read wins.
  QString message;
  // The timer lives on this stack frame, so the lambda's reference to `message` never outlives it;
  // it is stopped before the function returns.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // Only a QMessageBox is read and closed. Any other modal widget, a file dialog for one, is
    // left open for the caller to handle.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      message = box->text();
      box->close();
    }
  });
  // Polls every 10 ms. A modal box runs its own event loop inside `press`, and that loop still
  // fires this timer, so the box is closed from within the press that opened it.
  poll.start(10);
  press();
  poll.stop();
  return message;
}

// Each test gets a fresh Form6, built only after the run environment is set up and
// WriteFourGearLibrary has run, so the window sees those files from its first moment.
class Form6Test : public testing::RunEnvironment {
 protected:
  void SetUp() override {
    // The base environment must be set up first; the library and the window depend on it.
    RunEnvironment::SetUp();
    WriteFourGearLibrary();
    window_ = std::make_unique<Form6>();
    window_->show();
    window_->activateWindow();
    // Lets show and activation take effect before any test reads focus, geometry or fonts.
    QApplication::processEvents();
  }
  void TearDown() override {
    // The window is destroyed first, while the environment it was built in still exists.
    window_.reset();
    RunEnvironment::TearDown();
  }

  template <class T>
  T* Child(const char* name) {
    T* child = window_->findChild<T*>(QString::fromLatin1(name));
    // A missing child is recorded as a non-fatal failure that carries its name, but null is still
    // returned. Callers that must stop on it use ASSERT, as the geometry test does.
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QLineEdit* Field(const char* name) { return Child<QLineEdit>(name); }

  // Presses the button (a click, or `key` sent to it); a message box that the
  // press opens is read and closed.
  QString ClickAndCloseMessageBox(int key = 0, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A nonzero `key` is delivered straight to the button with sendEvent, so the test does not
    // depend on where the focus is. Zero clicks the button instead.
    return CloseMessageBoxDuring([&] {
      if (key != 0) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(Child<QPushButton>("Command4"), &press);
      } else {
        Child<QPushButton>("Command4")->click();
      }
    });
  }

  std::unique_ptr<Form6> window_;
};

TEST_F(Form6Test, InitialTextsGeometryAndFonts) {
  // All expected rectangles are given in twips and converted at the screen's logical dpi, so the
  // test holds at any dpi.
  const double dpi = window_->screen()->logicalDotsPerInch();
  EXPECT_EQ(window_->windowTitle(), "Kestrova");
  EXPECT_EQ(window_->size(), QSize(TwipsToPixels(10290, dpi), TwipsToPixels(2895, dpi)));
  // At 96 dpi one pixel is 15 twips. 10290 and 2895 twips therefore give exactly 686 by 193, which
  // this branch pins down.
  if (dpi == 96) {
    EXPECT_EQ(window_->size(), QSize(686, 193));
  }

  struct Control {
    const char* name;
    QString text;
    int left, top, width, height;
  };
  const std::vector<Control> controls = {
      {"Command4", "a2/b2*c2/d2=±9*sin(β)/mn/K", 1845, 1470, 6030, 645},
      {"Label1", "文件名：", 150, 120, 1410, 450},
      {"Text1", "挂轮库.txt", 1290, 105, 2340, 435},
      {"Label2", "常数=", 3735, 120, 930, 450},
      {"Text2", "9", 4590, 90, 795, 435},
      {"Label3", "工件螺旋角β=", 5610, 120, 2145, 375},
      {"Text3", "9°9'9\"", 7710, 90, 2235, 435},
      {"Label4", "工件法向模数mn=", 150, 825, 2460, 420},
      {"Text4", "20 mm", 2565, 795, 1395, 435},
      {"Label5", "滚刀头数K=", 4470, 840, 1680, 465},
      {"Text5", "1", 6105, 795, 765, 435},
      {"Label6", "运行耗时比较长，要耐心等待。", 2640, 2370, 4740, 465},
  };
  // Each control is checked for three things: its rectangle, its text read through whichever
  // widget type it is, and its font.
  for (const Control& c : controls) {
    QWidget* widget = Child<QWidget>(c.name);
    ASSERT_NE(widget, nullptr);
    const QRect expected(TwipsToPixels(c.left, dpi), TwipsToPixels(c.top, dpi),
                         TwipsToPixels(c.width, dpi), TwipsToPixels(c.height, dpi));
    EXPECT_EQ(widget->geometry(), expected) << c.name;
    QString text;
    // Only one of the three casts succeeds for a given widget. A widget of another type leaves
    // `text` empty, and the comparison then fails.
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* field = qobject_cast<QLineEdit*>(widget)) text = field->text();
    if (auto* button = qobject_cast<QPushButton*>(widget)) text = button->text();
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(widget->font().family(), "宋体") << c.name;
    // Command4 is the one control expected at 18 pt; every other listed control and the window
    // itself use 15.75 pt.
    EXPECT_EQ(widget->font().pointSizeF(), std::string(c.name) == "Command4" ? 18.0 : 15.75) << c.name;
  }
  EXPECT_EQ(window_->font().pointSizeF(), 15.75);
}

TEST_F(Form6Test, NoCaptionRunsUnderItsField) {
  for (QLabel* label : window_->findChildren<QLabel*>()) {
    // Each label's drawn text must fit inside the part of the label that stays visible, so no
    // caption is hidden under the field next to it.
    EXPECT_LE(CaptionInkWidth(label), VisibleCaptionWidth(label)) << label->objectName().toStdString();
  }
  auto* button = Child<QPushButton>("Command4");
  EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width());
}

TEST_F(Form6Test, TabOrderStartsAtTheFocusedButton) {
  auto* button = Child<QPushButton>("Command4");
  // The button must already hold the application focus straight after SetUp, with no click made.
  EXPECT_EQ(QApplication::focusWidget(), button);
  std::vector<QString> chain;
  QWidget* widget = button;
  do {
    chain.push_back(widget->objectName());
    // Labels and other NoFocus widgets are skipped, so the chain holds only the widgets Tab can
    // reach.
    widget = widget->nextInFocusChain();
    while (widget->focusPolicy() == Qt::NoFocus) widget = widget->nextInFocusChain();
  } while (widget != button && chain.size() < 20);
  EXPECT_EQ(chain, (std::vector<QString>{"Command4", "Text1", "Text2", "Text3", "Text4", "Text5"}));
  for (QLabel* label : window_->findChildren<QLabel*>()) EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
}

TEST_F(Form6Test, ClickAppendsTheReportAndStartsTheEditor) {
  // Text5 keeps its default of 1. The constant 10 shows up in the report as "10*sin".
  Field("Text1")->setText(QString::fromStdString(library().string()));
  Field("Text2")->setText("10");
  Field("Text3")->setText("90");
  Field("Text4")->setText("20");
  EXPECT_EQ(ClickAndCloseMessageBox(), "");
  const std::string report_bytes = ReadBytes(report());
  EXPECT_NE(report_bytes.find("10*sin"), std::string::npos);
  // 30/50 × 40/60 = 0.6 × 0.6667 = 0.4, written with seven decimals.
  EXPECT_NE(report_bytes.find("30/50*40/60=0.4000000"), std::string::npos);
  // The editor log must hold the report's path exactly once, followed by a newline.
  EXPECT_EQ(WaitForEditorLog(), report().string() + "\n");
}

TEST_F(Form6Test, FailureShowsAMessageAndTheWindowStaysForAnotherPress) {
  const std::filesystem::path moved = work() / "moved.txt";
  // The library is moved away, so the path in Text1 names an absent file.
  std::filesystem::rename(library(), moved);
  Field("Text1")->setText(QString::fromStdString(library().string()));
  Field("Text4")->setText("20 mm");
  const QString message = ClickAndCloseMessageBox();
  EXPECT_TRUE(message.startsWith("文件未找到：")) << message.toStdString();
  EXPECT_TRUE(window_->isVisible());
  // A failed press leaves the typed texts as they were, including the unit in "20 mm".
  EXPECT_EQ(Field("Text1")->text().toStdString(), library().string());
  EXPECT_EQ(Field("Text4")->text(), "20 mm");
  EXPECT_FALSE(std::filesystem::exists(report()));

  // Restoring the file and pressing again in the same window must now succeed and write the
  // report.
  std::filesystem::rename(moved, library());
  EXPECT_EQ(ClickAndCloseMessageBox(), "");
  EXPECT_TRUE(std::filesystem::exists(report()));
}

TEST_F(Form6Test, FieldTextsOfAnyContentNeverEndTheWindow) {
  // The text holds a lone high surrogate, a control character and a lone low surrogate, so it is
  // not valid UTF-16. Every field receives it.
  const QString lone = QString::fromUtf16(u"9\xD800\x01\xDFFF");
  for (const char* name : {"Text1", "Text2", "Text3", "Text4", "Text5"}) Field(name)->setText(lone);
  EXPECT_FALSE(ClickAndCloseMessageBox().isEmpty());
  Field("Text1")->setText(QString::fromStdString(library().string()));
  // A 30000-digit module is passed through. Only the window's survival is checked, not the
  // message.
  Field("Text4")->setText(QString(30000, QChar(u'7')));
  ClickAndCloseMessageBox();
  EXPECT_TRUE(window_->isVisible());
  // A failed run leaves the invalid text in place; it is not cleaned up.
  EXPECT_EQ(Field("Text2")->text(), lone);
}

TEST_F(Form6Test, EnterAndKeypadEnterPressTheButton) {
  Field("Text1")->setText(QString::fromStdString(library().string()));
  // Return and keypad Enter each count as a full press, so the report is written twice.
  EXPECT_EQ(ClickAndCloseMessageBox(Qt::Key_Return), "");
  EXPECT_EQ(ClickAndCloseMessageBox(Qt::Key_Enter, Qt::KeypadModifier), "");
  const std::string written = ReadBytes(report());
  // The 16 line breaks are the two appended reports counted together.
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 16);
}

TEST_F(Form6Test, FocusFrameShowsOnTheButtonFromTheStart) {
  QStyleOptionButton option;
  option.initFrom(Child<QPushButton>("Command4"));
  EXPECT_TRUE(option.state.testFlag(QStyle::State_HasFocus));
  // KeyboardFocusChange must be set from the start, not only after a Tab, so the style draws the
  // focus frame as soon as the window shows.
  EXPECT_TRUE(option.state.testFlag(QStyle::State_KeyboardFocusChange));
}

TEST_F(Form6Test, AfterAFailureTheFieldAtFaultHasTheFocusAndItsTextSelected) {
  struct Case {
    const char* field;
    QString text;
  };
  const std::vector<Case> cases = {
      {"Text1", "absent.txt"}, {"Text2", "9e999"}, {"Text3", "9'9°"}, {"Text4", "mm"}, {"Text5", "0"},
      // A line break set by a program, not pasted, is still caught by the run.
      {"Text5", "1\n"}};
  auto reset = [&] {
    Field("Text1")->setText(QString::fromStdString(library().string()));
    Field("Text2")->setText("9");
    Field("Text3")->setText("9°9'9\"");
    Field("Text4")->setText("20 mm");
    Field("Text5")->setText("1");
  };
  // The window's own focus, which it gives back on activation.
  for (const Case& c : cases) {
    reset();
    Field(c.field)->setText(c.text);
    // The focus is set on the button before each press, so a focus move onto the field can only
    // come from the failed run.
    Child<QPushButton>("Command4")->setFocus();
    EXPECT_FALSE(ClickAndCloseMessageBox().isEmpty()) << c.field;
    // The window's own focusWidget is checked, not the application's, because the message box took
    // the application focus.
    EXPECT_EQ(window_->focusWidget(), Field(c.field)) << c.field;
    // The whole text of the faulty field must be selected, ready to be typed over.
    EXPECT_EQ(Field(c.field)->selectedText(), c.text) << c.field;
  }
  // The report file belongs to no field: the focus stays where it was.
  reset();
  // The variable is pointed at a folder that does not exist; the expected message shows the report
  // cannot then be written.
  setenv("KESTROVA_DRIVE_D", (work() / "no-such-drive").c_str(), 1);
  Field("Text4")->setFocus();
  // With nothing selected in Text4, the check tests only where the focus ends up.
  Field("Text4")->deselect();
  EXPECT_TRUE(ClickAndCloseMessageBox().startsWith("无法写入报告文件"));
  EXPECT_EQ(window_->focusWidget(), Field("Text4"));
}

TEST_F(Form6Test, APastedTextKeepsOnlyItsFirstLine) {
  struct Case {
    const char* field;
    QString before;
    int cursor;
    QString pasted;
    QString after;
  };
  // Only the first line of the clipboard text is inserted at the cursor. For example, "20mm" with
  // the cursor at 2 and " \r\nxyz" pasted inserts just " ", giving "20 mm".
  const std::vector<Case> cases = {
      {"Text2", "", 0, "9\n", "9"},
      {"Text1", "", 0, "挂轮库.txt\r\n", "挂轮库.txt"},
      {"Text4", "20mm", 2, " \r\nxyz", "20 mm"},
      {"Text3", "9°", 2, "9'9\"", "9°9'9\""},  // no line break: pasted whole
  };
  for (const Case& c : cases) {
    QLineEdit* field = Field(c.field);
    field->setText(c.before);
    field->setCursorPosition(c.cursor);
    QApplication::clipboard()->setText(c.pasted);
    // paste() goes through the same path a user's paste does, with the cursor set just above.
    field->paste();
    EXPECT_EQ(field->text(), c.after) << c.field;
  }
}

TEST_F(Form6Test, StandardButtonsReadChineseUnderAChineseLocale) {
  // Installed on the running application, so a box built afterwards picks up the translated
  // standard button texts.
  InstallQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Chinese, QLocale::China));
  QMessageBox box(QMessageBox::Critical, "Kestrova", "x", QMessageBox::Ok);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
}

// A window of a set-up's page, opened in a work folder that holds copies of
// the examples; its pages go beside Marlune.txt.
class PageWindowTest : public testing::RunEnvironment {
 protected:
  // Each example is copied from KESTROVA_EXAMPLES into the work folder before the window opens.
  // copy_file throws if a file of that name is already there.
  void Open(std::unique_ptr<QWidget> window, std::initializer_list<const char*> examples) {
    for (const char* name : examples) {
      std::filesystem::copy_file(std::filesystem::path(KESTROVA_EXAMPLES) / name, work() / name);
    }
    // The fixture takes ownership; TearDown destroys the window before the environment.
    window_ = std::move(window);
    window_->show();
    window_->activateWindow();
    QApplication::processEvents();
  }
  void TearDown() override {
    window_.reset();
    RunEnvironment::TearDown();
  }
  QLineEdit* Field(const char* name) { return window_->findChild<QLineEdit*>(QString::fromLatin1(name)); }
  QPushButton* Button() { return window_->findChild<QPushButton*>(QStringLiteral("Command1")); }
  // Presses the button with Enter; a message box that the press opens is read and closed.
  QString PressAndCloseMessageBox() {
    return CloseMessageBoxDuring([&] {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      // The Return key goes straight to Command1, whatever holds the focus.
      QApplication::sendEvent(Button(), &press);
      // Waiting happens inside the poll, so a box that a threaded run shows only at its end is
      // still read and closed.
      WaitWhileRunning();
    });
  }
  // A run off the window's thread (调整总表's) ends, its boxes shown.
  void WaitWhileRunning() {
    // Only a JobsWindow has a run to wait for. Any other window returns at once, since its press
    // has already finished by the time sendEvent returns.
    auto* jobs = dynamic_cast<JobsWindow*>(window_.get());
    if (jobs == nullptr) return;
    // The wait is bounded at 120 seconds. Events are processed in 20 ms slices, so the run's
    // signals and boxes are delivered.
    QDeadlineTimer deadline(120000);
    while (jobs->Running() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // The pages written beside Marlune.txt.
  std::vector<std::filesystem::path> Pages() const {
    std::vector<std::filesystem::path> pages;
    // Every entry of drive() is listed, in the unspecified order of directory_iterator. Tests
    // therefore index only when one page exists, or they compare counts.
    for (const auto& entry : std::filesystem::directory_iterator(drive())) pages.push_back(entry.path());
    return pages;
  }
  std::unique_ptr<QWidget> window_;
};

class SetupWindowTest : public PageWindowTest {
 protected:
  void SetUp() override {
    // PageWindowTest has no SetUp of its own, so the base environment is set up here before the
    // examples are copied.
    RunEnvironment::SetUp();
    Open(std::make_unique<SetupWindow>(), {"机床.toml", "挂轮库.txt"});
    // Text1 is given the copied machine file, so every test starts from a readable machine.
    Field("Text1")->setText(QString::fromStdString((work() / "机床.toml").string()));
  }
};

TEST_F(SetupWindowTest, CaptionTabOrderAndFocusOnTheButton) {
  EXPECT_EQ(window_->windowTitle(), "机床调整");
  EXPECT_EQ(window_->focusWidget(), Button());
  QStyleOptionButton option;
  option.initFrom(Button());
  EXPECT_TRUE(option.state.testFlag(QStyle::State_KeyboardFocusChange));
  std::vector<QString> order;
  QWidget* at = Button();
  // 24 steps around the chain starting from Command1. The 24th must be Command1 again, which shows
  // the cycle holds exactly these widgets.
  for (int i = 0; i < 24; ++i) {
    at = at->nextInFocusChain();
    while (at->focusPolicy() == Qt::NoFocus) at = at->nextInFocusChain();
    order.push_back(at->objectName());
  }
  // Down the first column, then down the second; 浏览… right after its field.
  // Then the check's fields, the same way, and 验算 after the button.
  EXPECT_EQ(order, (std::vector<QString>{"Command3", "Text1", "Command2", "Text2", "Text3", "Text4", "Combo1", "Text8",
                                         "Text9", "Text10", "Text5", "Text6", "Text7", "Combo2", "Combo3", "Text11",
                                         "Text12", "Text13", "Text14", "Text15", "Text16", "Combo4", "Text17",
                                         "Command1"}));
  // Text12 defaults to empty, and Text10 to "0".
  for (const auto& [name, text] : {std::pair{"Text9", "20°"}, {"Text10", "0"}, {"Text11", "7"}, {"Text12", ""}}) {
    EXPECT_EQ(Field(name)->text(), QString::fromUtf8(text)) << name;
  }
  auto* direction = window_->findChild<QComboBox*>(QStringLiteral("Combo3"));
  ASSERT_NE(direction, nullptr);
  EXPECT_EQ(direction->currentText(), "向下");
  EXPECT_EQ(Field("Text8")->text(), "1");
  auto* hand = window_->findChild<QComboBox*>(QStringLiteral("Combo1"));
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->currentText(), "右");
  // The hand combo has exactly two entries.
  EXPECT_EQ(hand->count(), 2);
}

// 浏览… opens the file dialog in the current folder, showing machine files;
// the chosen file goes into 机床文件.
TEST_F(SetupWindowTest, BrowseChoosesTheMachineFile) {
  const std::filesystem::path before = std::filesystem::current_path();
  // The dialog is expected to open in the current folder, so the test moves there and restores the
  // old folder afterwards.
  std::filesystem::current_path(work());
  QString folder, filter;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      folder = dialog->directory().absolutePath();
      filter = dialog->nameFilters().join(";");
      // Typed into its name field, which the folder's listing leaves alone
      // (a selection it may replace); then ended as a click on 打开 ends it,
      // without the dialog's own look-up of the name.
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("机床.toml"));
      static_cast<QDialog*>(dialog)->done(QDialog::Accepted);  // QFileDialog hides it; the dialog takes it as its own
    } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box->close();  // never left waiting
    }
  });
  poll.start(10);
  window_->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
  poll.stop();
  std::filesystem::current_path(before);
  // The dialog's folder is compared with the canonical form of the work path.
  EXPECT_EQ(folder.toStdString(), std::filesystem::canonical(work()).string());
  EXPECT_EQ(filter, "机床文件 (*.toml)");
  EXPECT_EQ(Field("Text1")->text().toStdString(), (work() / "机床.toml").string());
  // After the dialog, the focus is on the field the dialog filled.
  EXPECT_EQ(window_->focusWidget(), Field("Text1"));
}

TEST_F(SetupWindowTest, EnterWritesTheSheetAndOpensItInTheBrowser) {
  Field("Text2")->setText("57");
  Field("Text6")->setText("3°5'");
  window_->findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentText("左");
  EXPECT_EQ(PressAndCloseMessageBox(), "");
  const auto sheets = Pages();
  ASSERT_EQ(sheets.size(), 1u);
  // With 57 teeth the sheet shows the train 20/25 × 30/57. The left hand set in Combo1 shows up as
  // 异旋向.
  EXPECT_NE(ReadBytes(sheets[0]).find("20/25 × 30/57"), std::string::npos);
  EXPECT_NE(ReadBytes(sheets[0]).find("异旋向"), std::string::npos);
  // The browser is started with the one sheet's path, logged once.
  EXPECT_EQ(WaitForEditorLog(), sheets[0].string() + "\n");  // the fake xdg-open's log
  EXPECT_TRUE(window_->isVisible());
}

// 验算: the trains typed as the sheet mounts them write the check's sheet
// and open it; a wrong one says its first fault in a box; an empty train
// field names what is needed, with the focus on it.
TEST_F(SetupWindowTest, TheCheckWritesItsSheetOrSaysWhatIsWrong) {
  auto press_check = [&] {
    return CloseMessageBoxDuring([&] {
      // Command3 is given the focus first, so Return is sent to the focused check button.
      auto* check = window_->findChild<QPushButton*>(QStringLiteral("Command3"));
      check->setFocus();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(check, &press);
    });
  };
  Field("Text2")->setText("57");
  Field("Text7")->setText("40");
  window_->findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentText("左");
  // Text13 is still empty, so the message quotes an empty value and names that field as required.
  EXPECT_NE(press_check().toStdString().find("分齿挂轮“”须给出"), std::string::npos);
  EXPECT_EQ(window_->focusWidget(), Field("Text13"));
  // Each train is typed as a product of fractions, in the form the sheet uses.
  Field("Text13")->setText("20/25*30/57");
  Field("Text14")->setText("36/36");
  Field("Text16")->setText("20/95*34/100");
  window_->findChild<QComboBox*>(QStringLiteral("Combo4"))->setCurrentText("反向");
  EXPECT_EQ(press_check(), "");
  ASSERT_EQ(Pages().size(), 1u);
  // The single page is the check's own sheet; its name carries the tooth count.
  EXPECT_NE(Pages()[0].filename().string().find("验算-57齿-"), std::string::npos);
  EXPECT_NE(ReadBytes(Pages()[0]).find("对，挂得上，挂轮都在库里"), std::string::npos);
  EXPECT_EQ(WaitForEditorLog(), Pages()[0].string() + "\n");
  window_->findChild<QComboBox*>(QStringLiteral("Combo4"))->setCurrentText("同向");
  // A wrong direction still writes a sheet, as the count of 2 below shows, and the box gives the
  // first fault.
  EXPECT_NE(press_check().toStdString().find("验算不对：差动挂轮的附加转动方向反了：应与工作台转向相反"),
            std::string::npos);
  EXPECT_EQ(Pages().size(), 2u);
}

// A differential far from its target still gives the sheet, and the window
// says so over it.
TEST_F(SetupWindowTest, AFlaggedDifferentialIsSaidInABox) {
  // Lines end in CRLF, and 96 lines of "20" are appended to the seven header lines. With 144 teeth
  // and β 15, the differential cannot get close to its target.
  std::string box = "box\r\n100\r\nteeth\r\n24\r\n72\r\n30\r\n60\r\n";
  for (int i = 0; i < 96; ++i) box += "20\r\n";
  testing::WriteBytes(work() / "挂轮库.txt", box);
  Field("Text2")->setText("144");
  Field("Text4")->setText("15");
  const QString message = PressAndCloseMessageBox();
  EXPECT_TRUE(message.contains("差动挂轮误差过大")) << message.toStdString();
  ASSERT_EQ(Pages().size(), 1u);
  // The same warning appears in the sheet, inside an element of class "warning".
  EXPECT_NE(testing::ReadBytes(Pages()[0]).find("class=\"warning\">差动挂轮误差过大"), std::string::npos);
}

// A prime the box cannot index is indexed differentially, from the window's
// feed fields: the sheet says so.
TEST_F(SetupWindowTest, APrimeIsIndexedDifferentially) {
  Field("Text2")->setText("113");
  // β is 0 and the feed is 1 with direction 向上; the sheet must show each of these parts for 113
  // teeth.
  Field("Text4")->setText("0");
  Field("Text8")->setText("1");
  window_->findChild<QComboBox*>(QStringLiteral("Combo3"))->setCurrentText("向上");
  EXPECT_EQ(PressAndCloseMessageBox(), "");
  ASSERT_EQ(Pages().size(), 1u);
  const std::string sheet = testing::ReadBytes(Pages()[0]);
  for (const char* part : {"<b>差动分齿</b>", "Δ = -3/25", "向上进给", "若添一个 113 齿的挂轮，可用精确分齿"}) {
    EXPECT_NE(sheet.find(part), std::string::npos) << part;
  }
}

// A machine without a feed chain cannot index differentially: z = 113 fails
// with the gear to buy, on the tooth count's field.
TEST_F(SetupWindowTest, WithoutAFeedChainAPrimeNamesTheGearToBuy) {
  std::string profile = testing::ReadBytes(work() / "机床.toml");
  // Everything from "feed_constant" to the end of the profile is cut. The example profile must
  // contain that key.
  profile.erase(profile.find("feed_constant"));
  testing::WriteBytes(work() / "机床.toml", profile);
  Field("Text2")->setText("113");
  const QString message = PressAndCloseMessageBox();
  EXPECT_TRUE(message.contains("添一个 113 齿的挂轮即可")) << message.toStdString();
  // The focus goes to the tooth-count field, since 113 is the value that fails.
  EXPECT_EQ(window_->focusWidget(), Field("Text2"));
}

TEST_F(SetupWindowTest, AFailureShowsTheBoxAndGoesToTheFieldAtFault) {
  struct Case {
    const char* field;
    QString text;
    QString message;  // a part of the box's text
  };
  // The first two cases show the message quoting the typed value, empty or not, inside “”.
  const std::vector<Case> cases = {
      {"Text2", "", "齿数z“”须为 1 到 1000 的整数"},
      {"Text2", "1001", "齿数z“1001”须为 1 到 1000 的整数"},
      {"Text4", "abc", "螺旋角 β“abc”不是角度"},
      {"Text4", "90", "螺旋角 β“90”须小于 90°"},
      {"Text8", "abc", "进给量f“abc”"},
      {"Text8", "0", "进给量f“0”须为大于 0 的数"},
      {"Text1", "缺少.toml", "缺少.toml"},
      {"Text5", "1.5", "滚刀头数K“1.5”"},
      {"Text7", "-40", "齿宽B“-40”"},
      {"Text4", "9'9°", "无效的过程调用或参数"},
      {"Text9", "40°", "压力角αn“40°”须在 10° 到 35° 之间"},
      {"Text10", "1.5", "变位系数x“1.5”须为 -1 到 1 之间的数"},
      {"Text11", "13", "精度等级“13”须为 0 到 12 的整数"},
      {"Text12", "-160/-80", "齿厚偏差“-160/-80”的上偏差须大于下偏差"},
      {"Text12", "-80", "齿厚偏差“-80”须为“上偏差/下偏差”"},
  };
  for (const Case& c : cases) {
    // Every field is reset to a working value, so each case isolates one fault.
    Field("Text1")->setText(QString::fromStdString((work() / "机床.toml").string()));
    Field("Text2")->setText("57");
    Field("Text4")->setText("9°9'9\"");
    Field("Text5")->setText("1");
    Field("Text7")->setText("");
    Field("Text8")->setText("1");
    Field("Text9")->setText("20°");
    Field("Text10")->setText("0");
    Field("Text11")->setText("7");
    Field("Text12")->setText("");
    Field(c.field)->setText(c.text);
    // The focus starts on the button, so any move onto the field comes from the failure.
    Button()->setFocus();
    const QString message = PressAndCloseMessageBox();
    EXPECT_TRUE(message.contains(c.message)) << c.field << ": " << message.toStdString();
    EXPECT_EQ(window_->focusWidget(), Field(c.field)) << c.field;
    EXPECT_EQ(Field(c.field)->selectedText(), c.text) << c.field;
    EXPECT_TRUE(window_->isVisible());
  }
  // No case writes a page, so every failure stops the run before anything is written.
  EXPECT_TRUE(Pages().empty());
}

class JobsWindowTest : public PageWindowTest {
 protected:
  void SetUp() override {
    RunEnvironment::SetUp();
    Open(std::make_unique<JobsWindow>(), {"机床.toml", "挂轮库.txt", "工件清单.csv"});
    SetFields();
  }
  // The fields are refilled before each case, undoing the previous case's change.
  void SetFields() {
    Field("Text1")->setText(QString::fromStdString((work() / "机床.toml").string()));
    Field("Text2")->setText(QString::fromStdString((work() / "工件清单.csv").string()));
  }
};

TEST_F(JobsWindowTest, CaptionTabOrderAndFocusOnTheButton) {
  EXPECT_EQ(window_->windowTitle(), "调整总表");
  EXPECT_EQ(window_->focusWidget(), Button());
  EXPECT_EQ(Button()->text(), "生成总表");
  std::vector<QString> order;
  QWidget* at = Button();
  // Five steps from Command1 must run down the fields and browse buttons, then come back to
  // Command1.
  for (int i = 0; i < 5; ++i) {
    at = at->nextInFocusChain();
    while (at->focusPolicy() == Qt::NoFocus) at = at->nextInFocusChain();
    order.push_back(at->objectName());
  }
  EXPECT_EQ(order, (std::vector<QString>{"Text1", "Command2", "Text2", "Command3", "Command1"}));
}

// The list's 浏览… opens in the folder of the field's file, shows job lists
// and fills 工件清单.
TEST_F(JobsWindowTest, BrowseChoosesTheJobList) {
  QString filter, folder;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      filter = dialog->nameFilters().join(";");
      folder = dialog->directory().absolutePath();
      // As typed into its name field, which the folder's listing leaves alone.
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("本周.csv"));
      static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      box->close();
    }
  });
  std::filesystem::create_directories(work() / "清单");
  std::filesystem::copy_file(work() / "工件清单.csv", work() / "清单" / "本周.csv");
  // Text2 names 上周.csv, which does not exist. The dialog must still open in that file's folder,
  // 清单.
  Field("Text2")->setText(QString::fromStdString((work() / "清单" / "上周.csv").string()));
  poll.start(10);
  window_->findChild<QPushButton*>(QStringLiteral("Command3"))->click();
  poll.stop();
  EXPECT_EQ(filter, "工件清单 (*.csv)");
  EXPECT_EQ(folder.toStdString(), std::filesystem::canonical(work() / "清单").string());
  EXPECT_EQ(Field("Text2")->text().toStdString(), (work() / "清单" / "本周.csv").string());
  EXPECT_EQ(window_->focusWidget(), Field("Text2"));
}

// The example list: one overview beside Marlune.txt, opened in the browser,
// and no box, since every job has its set-up.
TEST_F(JobsWindowTest, EnterWritesTheOverviewAndOpensItInTheBrowser) {
  EXPECT_EQ(PressAndCloseMessageBox(), "");
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].filename().string().rfind("调整总表-", 0), 0u) << pages[0];
  const std::string page = ReadBytes(pages[0]);
  for (const char* part : {"JX-103 输出轴齿轮", "JX-112 大齿圈", "差动分齿"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(WaitForEditorLog(), pages[0].string() + "\n");
  EXPECT_TRUE(window_->isVisible());
}

// A long list runs off the window's thread: the window repaints and shows
// the jobs done; keys typed meanwhile change nothing and start no second
// run; 取消 stops the run and leaves no file.
TEST_F(JobsWindowTest, ALongListKeepsTheWindowAliveAndCancelLeavesNoFile) {
  // The 1000-job list is large enough for progress to appear between 0 and the end.
  std::string csv = "名称,齿数,模数,螺旋角,旋向\r\n";
  const int primes[] = {101, 103, 107, 109, 113, 127, 131, 137, 139, 149};
  for (int i = 0; i < 1000; ++i) {
    // Every fifth job gets a prime: i=0 gives 101, i=5 gives 103. Other jobs get 20 + 37i mod 130,
    // so i=1 gives 57 and i=4 gives 20 + 148 mod 130 = 38.
    const int teeth = i % 5 == 0 ? primes[(i / 5) % 10] : 20 + (i * 37) % 130;
    csv += "J-" + std::to_string(i) + "," + std::to_string(teeth) + "," + std::to_string(2 + i % 3) + "," +
           (i % 3 == 0 ? "0" : "15") + "," + (i % 2 ? "左" : "右") + "\r\n";
  }
  WriteBytes(work() / "工件清单.csv", csv);
  auto* jobs = static_cast<JobsWindow*>(window_.get());
  auto* bar = window_->findChild<QProgressBar*>(QStringLiteral("Progress1"));
  auto* cancel = window_->findChild<QPushButton*>(QStringLiteral("Command4"));
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_FALSE(cancel->isEnabled());
  // The list path is kept so the test can prove the typed keys never changed it.
  const QString list = Field("Text2")->text();

  // The same window runs twice, cancelled and then whole. The cancelled pass must leave no page,
  // so the second pass can expect exactly one.
  for (const bool cancelling : {true, false}) {
    int ticks = 0;  // the window's own timer, which a blocked thread would never run
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(5);
    int shown_between = 0;  // progress shown while the run went on
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Button(), &enter);
    // A run must still be going right after the press returns, so the work is not done on the
    // window's thread.
    ASSERT_TRUE(jobs->Running());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(Field("Text2")->isEnabled());
    // While a run goes on, the list field and Command1 are disabled and only 取消 is enabled.
    EXPECT_FALSE(Button()->isEnabled());
    QDeadlineTimer deadline(120000);
    CloseMessageBoxDuring([&] {  // the warning over the whole run's overview
      while (jobs->Running() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        // A value strictly between 0 and the maximum shows that progress was reported mid-run.
        if (jobs->Running() && bar->value() > 0 && bar->value() < bar->maximum()) {
          ++shown_between;
          // Keys typed now go nowhere, and Enter starts no second run.
          QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
          QApplication::sendEvent(Field("Text2"), &typed);
          QApplication::sendEvent(Button(), &enter);
          QApplication::sendEvent(cancel, &enter);
          // In the first pass 取消 is clicked at every such moment until the run stops.
          if (cancelling) cancel->click();
        }
      }
    });
    tick.stop();
    EXPECT_FALSE(jobs->Running());
    EXPECT_GT(shown_between, 0) << (cancelling ? "cancelling" : "whole");
    // More than three ticks of a 5 ms timer show that the window's event loop kept running during
    // the run.
    EXPECT_GT(ticks, 3) << "the window's thread was blocked";
    EXPECT_EQ(Field("Text2")->text(), list);
    EXPECT_TRUE(Button()->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    // After either ending, the focus goes back to Command1.
    EXPECT_EQ(window_->focusWidget(), Button());
    if (cancelling) {
      EXPECT_TRUE(Pages().empty()) << "取消 leaves no file";
    } else {
      ASSERT_EQ(Pages().size(), 1u) << "one run, one overview";
      // The bar ends at 1000, one step for each job.
      EXPECT_EQ(bar->value(), 1000);
    }
  }
}

// Jobs that fail are on the overview; the box says how many.
TEST_F(JobsWindowTest, FailedJobsAreSaidInABoxOverTheOverview) {
  // The header has no 旋向 column. Job B has a non-number and job C has 2000 teeth, so two of the
  // three fail.
  WriteBytes(work() / "工件清单.csv", "名称,齿数,模数,螺旋角\r\nA,57,3,0\r\nB,abc,3,0\r\nC,2000,3,0\r\n");
  const QString message = PressAndCloseMessageBox();
  EXPECT_TRUE(message.contains("共 3 个工件，其中 2 个没有配出挂轮")) << message.toStdString();
  ASSERT_EQ(Pages().size(), 1u);
  // A failed job still appears on the overview with its bad value.
  EXPECT_NE(ReadBytes(Pages()[0]).find("abc"), std::string::npos);
}

// A machine or a list that cannot be read fails before any job, on its
// field, and nothing is written.
TEST_F(JobsWindowTest, AFailureShowsTheBoxAndGoesToTheFieldAtFault) {
  // The file is binary, with NULs inside, written with an explicit length of 12 so the NULs are
  // kept.
  WriteBytes(work() / "图.csv", std::string("\x89PNG\r\n\x1a\n\0\0\0", 12));
  std::string profile = ReadBytes(work() / "机床.toml");
  const std::size_t library = profile.find("挂轮库.txt");
  // The copied profile names a library that does not exist; the expected message mentions the key
  // library.
  WriteBytes(work() / "无库.toml", profile.replace(library, std::string("挂轮库.txt").size(), "没有.txt"));
  // The file has a header but no job rows.
  WriteBytes(work() / "表头.csv", "名称,齿数,模数,螺旋角\r\n");
  struct Case {
    const char* field;
    std::string text;
    QString message;  // a part of the box's text
  };
  const std::vector<Case> cases = {
      {"Text1", (work() / "缺少.toml").string(), "缺少.toml"},
      {"Text1", (work() / "无库.toml").string(), "键 library"},
      {"Text2", "", "工件清单"},
      {"Text2", (work() / "缺少.csv").string(), "缺少.csv"},
      {"Text2", (work() / "图.csv").string(), "不是 CSV 文本文件"},
      {"Text2", (work() / "表头.csv").string(), "里没有工件"},
  };
  for (const Case& c : cases) {
    SetFields();
    // Only the field at fault is changed from the values SetFields gave.
    Field(c.field)->setText(QString::fromStdString(c.text));
    Button()->setFocus();
    const QString message = PressAndCloseMessageBox();
    EXPECT_TRUE(message.contains(c.message)) << c.field << ": " << message.toStdString();
    // The focus lands on the field whose file failed, before any job runs.
    EXPECT_EQ(window_->focusWidget(), Field(c.field)) << c.text;
    EXPECT_TRUE(window_->isVisible());
  }
  EXPECT_TRUE(Pages().empty());
}

}  // namespace
}  // namespace kestrova

int main(int argc, char** argv) {
  // The platform is set before QApplication is built, so the offscreen platform is the one in use.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Called once the application exists and before any test runs.
  kestrova::SubstituteSongFont();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
