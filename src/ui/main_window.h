// Form6: the program's one window. Five fields, six labels, one button.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrova {

// Converts form-designer twips (1/1440 inch) to pixels at `dpi`:
// TwipsToPixels(10290, 96) -> 686.
int TwipsToPixels(int twips, double dpi);

// The width of a label that stays visible: up to its right edge, or up to the
// left edge of a field that overlaps it.
int VisibleCaptionWidth(const QLabel* label);

// Where the ink of a label's caption ends, from the label's left edge.
double CaptionInkWidth(const QLabel* label);

class Form6 : public QWidget {
  Q_OBJECT

 public:
  explicit Form6(QWidget* parent = nullptr);

  // The program's pi, as Form_Load set it.
  double pi() const { return pi_; }

 private Q_SLOTS:
  void Form_Load();
  void Command4_Click();

 private:
  double pi_ = 0;

  QPushButton* Command4 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Text2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* Text3 = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* Text4 = nullptr;
  QLabel* Label5 = nullptr;
  QLineEdit* Text5 = nullptr;
  QLabel* Label6 = nullptr;
};

// Makes "宋体" resolve to a Song-style face where it is not installed.
void SubstituteSongFont();

}  // namespace kestrova
