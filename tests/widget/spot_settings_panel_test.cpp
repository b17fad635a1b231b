// The spot panel on its own: each box is a view of its SpotForm control, and what the user does
// in it reaches the spot service at once (here with a rig and a server that only record).
#include "ui/spot_settings_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/spot_service.h"

namespace sv::ui {

namespace {

// Each follow() overwrites the target, so a test sees only the rig asked for last. status()
// returns a default RigStatus whatever was followed.
struct RecordingRig : RigPort {
  void follow(const RigTarget& t) override { target = t; }
  RigStatus status() const override { return {}; }
  RigTarget target;
};

// setup is written only in start(), so a new value in it proves that the service called start()
// again. stop() clears listening but leaves setup and lines as they were, and the empty string
// from start() stands for success.
struct RecordingServer : SpotServerPort {
  std::string start(const ServerSetup& s) override {
    setup = s;
    listening = true;
    return {};
  }
  void stop() override { listening = false; }
  void publish(const std::string& line) override { lines.push_back(line); }
  void setSettReply(const std::string&) override {}
  size_t clients() const override { return 0; }
  ServerSetup setup;
  bool listening = false;
  std::vector<std::string> lines;
};

}  // namespace

class SpotSettingsPanelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<SpotForm> form;
  // Qt Test runs all the slots on one object and init() does not renew these two, so what they
  // recorded carries over from test to test. The typing test expects exactly one line in
  // server.lines, which holds only while no earlier test publishes.
  RecordingRig rig;
  RecordingServer server;
  std::unique_ptr<SpotService> service;
  std::unique_ptr<SpotSettingsPanel> panel;

  template <typename Widget>
  Widget* find(const char* name) {
    // qFatal ends the program, so callers use the result without a null check.
    auto* widget = panel->findChild<Widget*>(QString::fromLatin1(name));
    if (!widget) qFatal("no widget %s", name);
    return widget;
  }

 private slots:
  void init() {
    form = std::make_unique<SpotForm>();
    // The service and the panel share nothing but the form: a click changes a control, and the
    // service passes that on to the rig or the server.
    service = std::make_unique<SpotService>(
        *form, SpotServicePorts{rig, server, [] { return 0; }, [](const std::string&) {}},
        QDir::tempPath().toStdString());
    panel = std::make_unique<SpotSettingsPanel>(*form);
    panel->resize(panel->sizeHint());
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
  }
  void cleanup() {
    // The panel and the service were both built on a reference to the form, so the form goes last.
    panel.reset();
    service.reset();
    form.reset();
  }

  void showsTheDesignValues() {
    QCOMPARE(find<QComboBox>("cboRig")->currentText(), QStringLiteral("None"));
    QCOMPARE(find<QLineEdit>("txtRigHost")->text(), QStringLiteral("localhost:4532"));
    QCOMPARE(find<QLineEdit>("txtSpotPort")->text(), QStringLiteral("7300"));
    QCOMPARE(find<QLineEdit>("txtCwPitch")->text(), QStringLiteral("600"));
    QCOMPARE(find<QCheckBox>("chkSpotServer")->text(), QStringLiteral("Spot server"));
    QCOMPARE(find<QCheckBox>("chkAllowOthers")->text(), QStringLiteral("Allow other computers"));
    QCOMPARE(find<QCheckBox>("chkLogSpots")->text(), QStringLiteral("Log spots"));
    QVERIFY(find<QLabel>("lblSpotStatus")->text().contains("No dial frequency"));
  }

  void theServerBoxStartsAndStopsTheServer() {
    auto* box = find<QCheckBox>("chkSpotServer");
    // A check box reacts only on its indicator and label, so the click lands 5 pixels from the
    // left edge; the centre of a wide box could be blank.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(server.listening);
    QCOMPARE(server.setup.port, 7300);
    QVERIFY(!server.setup.allowOthers);
    auto* others = find<QCheckBox>("chkAllowOthers");
    QTest::mouseClick(others, Qt::LeftButton, {}, QPoint(5, others->height() / 2));
    QVERIFY(server.setup.allowOthers);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(!server.listening);
  }

  void typedBoxesTakeEffectAndBadOnesAreTold() {
    auto* box = find<QCheckBox>("chkSpotServer");
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QTest::keyClicks(find<QLineEdit>("txtDialKhz"), "14025");
    QTest::keyClicks(find<QLineEdit>("txtOwnCall"), "dl1abc");
    QVERIFY(find<QLabel>("lblSpotStatus")->text().contains("Dial: 14025.0 kHz CW."));
    QCOMPARE(server.setup.node, std::string("DL1ABC-#"));
    // The 900 is 300 above the CW pitch of 600, so with the dial at 14025.0 kHz the spot belongs
    // at 14025.3.
    service->heard({900, "G4XYZ", CallContext::AfterCq, 25, 18, 0});
    QCOMPARE(server.lines.size(), size_t{1});
    QCOMPARE(QString::fromStdString(server.lines[0]).mid(15, 9), QStringLiteral("  14025.3"));
    QTest::keyClicks(find<QLineEdit>("txtCwPitch"), "x");
    QVERIFY(find<QLabel>("lblSpotStatus")->text().contains("\"CW pitch Hz\" takes a number"));
  }

  void theRigBoxChoosesTheRig() {
    auto* rigBox = find<QComboBox>("cboRig");
    rigBox->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it itself.
    emit rigBox->activated(1);
    QCOMPARE(rig.target.kind, RigTarget::Kind::Rigctld);
    auto* model = find<QLineEdit>("txtRigModel");
    QTest::keyClicks(model, "1");
    rigBox->setCurrentIndex(2);
    emit rigBox->activated(2);
    QCOMPARE(rig.target.kind, RigTarget::Kind::Model);
    QCOMPARE(rig.target.model, 1);
    QCOMPARE(rig.target.device, std::string("/dev/ttyUSB0"));
  }
};

}  // namespace sv::ui

QTEST_MAIN(sv::ui::SpotSettingsPanelTest)
#include "spot_settings_panel_test.moc"
