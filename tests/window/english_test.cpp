// The window and its dialogs in English: every text from the translation,
// nothing left in Polish, nothing cut off in the layout drawn for Polish.
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <tuple>

#include "app/language.h"
#include "firmware/chosen_firmware.h"
#include "firmware/firmware_dialog.h"
#include "panel/address_dialog.h"
#include "connection/port_list_dialog.h"
#include "tests/support/caption_fit.h"
#include "tests/window/window_fixture.h"
#include "ui_firmware_dialog.h"

namespace kvx {
namespace {

struct TranslationFile {
  QHash<QString, QString> english;  // Polish source → English, where they differ
  QStringList unfinished;           // sources with no English, or not marked done
};

TranslationFile ReadTranslationFile(const QString& path) {
  TranslationFile file;
  QFile ts(path);
  EXPECT_TRUE(ts.open(QIODevice::ReadOnly)) << path.toStdString();
  QXmlStreamReader xml(&ts);
  QString source;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("source")) {
      source = xml.readElementText();
    } else if (xml.name() == QLatin1String("translation")) {
      const bool done = !xml.attributes().hasAttribute(QLatin1String("type"));
      const QString english = xml.readElementText();
      if (!done || english.isEmpty()) file.unfinished << source;
      if (english != source) file.english.insert(source, english);
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return file;
}

// Every text the technician can read in a window: its title, captions,
// combo box items and tool tips.
QStringList VisibleTexts(const QWidget& window) {
  QStringList texts{window.windowTitle(), window.toolTip()};
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    texts << widget->toolTip();
    if (auto* label = qobject_cast<const QLabel*>(widget)) texts << label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) texts << button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) texts << group->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) texts << edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
      for (int item = 0; item < combo->count(); ++item) texts << combo->itemText(item);
    }
  }
  texts.removeAll(QString());
  return texts;
}

void ExpectAllCaptionsFit(QWidget& window) {
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (widget->isVisible() && !widget->parentWidget()->inherits("QComboBox")) ExpectCaptionFits(widget);
  }
  for (QComboBox* combo : window.findChildren<QComboBox*>()) {
    if (!combo->isVisible() || !combo->lineEdit()) continue;
    const int chosen = combo->currentIndex();
    for (int item = 0; item < combo->count(); ++item) {
      combo->setCurrentIndex(item);
      ExpectCaptionFits(combo->lineEdit());
    }
    combo->setCurrentIndex(chosen);
  }
}

class EnglishWindowTest : public WindowTest {
 protected:
  const TranslationFile translations = ReadTranslationFile(QStringLiteral(KVX_ENGLISH_TS));
  QTranslator translator;

  void ExpectEnglish(QWidget& window) {
    SCOPED_TRACE(window.objectName().toStdString());
    static const QRegularExpression polish_letter(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));
    for (const QString& text : VisibleTexts(window)) {
      EXPECT_FALSE(translations.english.contains(text)) << "left in Polish: " << text.toStdString();
      EXPECT_FALSE(text.contains(polish_letter)) << "Polish letters: " << text.toStdString();
    }
    ExpectAllCaptionsFit(window);
  }
};

TEST_F(EnglishWindowTest, EveryWindowSpeaksEnglishAndEveryCaptionFits) {
  EXPECT_TRUE(translations.unfinished.isEmpty()) << translations.unfinished.join(", ").toStdString();
  ASSERT_TRUE(InstallLanguage(translator, Language::kEnglish));
  Start();
  EXPECT_EQ(ui().Edit_logon->text(), "OFFLINE");
  ExpectEnglish(*main);

  Click(ui().Button1);
  auto* port_list = main->findChild<TFormJakieCOM*>();
  ASSERT_NE(port_list, nullptr);
  ExpectEnglish(*port_list);
  port_list->close();

  ChosenFirmware chosen;
  TFboot firmware(*main, chosen, main.get());
  firmware.show();
  ExpectEnglish(firmware);
  // The longest lines of a transfer, as the form's own check has them.
  const QString line = TFboot::tr("Blok %1/%2 · %3 B/s · %4 · powt. %5");
  for (const auto& [done, speed, left] : {std::tuple{"512", "11520", "0:00"}, std::tuple{"0", "—", "—"},
                                          std::tuple{"1", "25", "43:40"}}) {
    firmware.ui().LabelPostep->setText(line.arg(QString::fromUtf8(done), QStringLiteral("512"),
                                                QString::fromUtf8(speed), QString::fromUtf8(left),
                                                QStringLiteral("99")));
    ExpectEnglish(firmware);
  }
  firmware.close();

  TFAdres address(*main, main.get());
  address.show();
  ExpectEnglish(address);
  address.close();

  Click(ui().Button_polacz);
  EXPECT_EQ(ui().Edit_logon->text(), "ONLINE");
  Click(ui().BoxSerwis);
  ExpectEnglish(*main);
  ui().Edit_logon->setText(QCoreApplication::translate("kvx::ConnectionBar", "BRAK ODPOWIEDZI"));
  ExpectEnglish(*main);

  // The system's failure stays as it is; the hint under it is English.
  Click(ui().Button_rozlacz);
  // A START within the second after STOP takes the open port back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs));
  port.open_failure = 16;
  desktop.events.clear();
  Click(ui().Button_polacz);
  EXPECT_EQ(Boxes(), QStringList{"error: Unable to open com port (Error: 16)\n"
                                 "Port COM1 is held by another program. Close that program and press START again."});
}

}  // namespace
}  // namespace kvx
