#include "tests/base/temp_dir.h"

#include "base/text_file.h"
#include "core/mqtt_settings.h"
#include "settings/mqtt_tab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <fstream>
#include <gtest/gtest.h>

namespace qvr::test {
namespace {

TEST(MqttTab, ShowsTheFilesSettingsAndSavesThemKeepingTheRestOfTheFile) {
    TempDir dir;
    const std::string ini = dir.File("BaseSetpoint.ini");
    std::ofstream(ini)
        << "[UI]\r\nLanguage=en\r\n[MQTT]\r\nEnabled=1\r\nUrl=mqtt://b\r\nPassword=pw\r\n";
    TMqttTab tab(ini);
    EXPECT_TRUE(tab.CBMqttEnabled->isChecked());
    EXPECT_EQ(tab.EMqttUrl->text(), "mqtt://b");
    EXPECT_EQ(tab.EMqttPassword->echoMode(), QLineEdit::Password) << "never shown";
    EXPECT_EQ(tab.SEMqttQueue->value(), 100);

    tab.EMqttUrl->setText(" mqtts://broker.site:8884 ");
    tab.EMqttCaFile->setText("/etc/qvr/ca.crt");
    tab.EMqttPrefix->setText("site/7");
    tab.SEMqttQueue->setValue(20);
    tab.BBMqttSaveClick();
    const MqttSettings s = LoadMqttSettings(ini);
    EXPECT_EQ(s.Url, "mqtts://broker.site:8884");
    EXPECT_EQ(s.CaFile, "/etc/qvr/ca.crt");
    EXPECT_EQ(s.Prefix, "site/7");
    EXPECT_EQ(s.Password, "pw");
    EXPECT_EQ(s.QueueMegabytes, 20);
    EXPECT_TRUE(ReadFileBytes(ini).starts_with("[UI]\r\nLanguage=en\r\n"));
}

TEST(MqttTab, AnUnusableUrlIsNotSavedAndSaysWhy) {
    TempDir dir;
    const std::string ini = dir.File("BaseSetpoint.ini");
    TMqttTab tab(ini);
    tab.CBMqttEnabled->setChecked(true);
    tab.EMqttUrl->setText("mqtt://user:secret@broker");
    tab.BBMqttSaveClick();
    EXPECT_FALSE(FileExists(ini));
    EXPECT_TRUE(tab.LMqttState->text().contains("password in the broker URL"))
        << tab.LMqttState->text().toStdString();
    // Off, the URL may wait.
    tab.CBMqttEnabled->setChecked(false);
    tab.EMqttUrl->setText("");
    tab.BBMqttSaveClick();
    EXPECT_TRUE(FileExists(ini));
    EXPECT_FALSE(LoadMqttSettings(ini).Enabled);
}

} // namespace
} // namespace qvr::test
