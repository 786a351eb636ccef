// The QSettings-backed store keeps values between processes and answers defaults when missing.
#include <QtTest>

#include "xelmor/app/qsettings_store.h"
#include "xelmor/files/index_window_settings.h"
#include "xelmor/files/settings_values.h"

using namespace xelmor;

// Checks three things about the settings store: absent keys give the caller's default, values
// written and flushed are seen by a fresh store object, and text that is no number reads as the
// default integer.
class QSettingsStoreTest : public QObject {
    Q_OBJECT
private slots:
    void missingValuesGiveDefaults() {
        CQSettingsStore store;
        QCOMPARE(store.ReadInt("Settings", "CalibZoom", -1), -1);
        QCOMPARE(QString::fromStdString(store.ReadString("Settings", "m_D", "")), QString());
        const DocumentDefaults d = ReadDocumentDefaults(store);
        // Nothing is stored here, so ReadDocumentDefaults gives a D of 500 and a film width of
        // 2000.
        QCOMPARE(d.D, 500.0);
        QCOMPARE(d.filmWidth, 2000.0);
    }

    void valuesSurviveANewStoreObject() {
        {
            CQSettingsStore store;
            store.WriteInt("Settings", "TransOrBack", 1);
            // m_D is stored as text, yet ReadDocumentDefaults later reads it as the number 623.5.
            store.WriteString("Settings", "m_D", "623.5");
            store.WriteString("Settings", "DirCrystal", "/home/ü/crystals");
            // A text of several lines: the window's further phases.
            IndexWindowSettings index;
            // The paths contain a non-ASCII letter and a space, and both must come back unchanged.
            index.phaseFiles = {"/home/ü/my crystals/GaAs.struct", "/tmp/Si.cif"};
            WriteIndexWindowSettings(store, index);
            // Values are flushed before this store goes out of scope, and the new object below
            // reads them back.
            store.Flush();
        }
        CQSettingsStore again;
        QCOMPARE(again.ReadInt("Settings", "TransOrBack", 0), 1);
        QCOMPARE(ReadDocumentDefaults(again).D, 623.5);
        QCOMPARE(QString::fromStdString(again.ReadString("Settings", "DirCrystal", "")),
                 QStringLiteral("/home/ü/crystals"));
        QCOMPARE(ReadIndexWindowSettings(again).phaseFiles,
                 (std::vector<std::string>{"/home/ü/my crystals/GaAs.struct", "/tmp/Si.cif"}));
    }

    void textThatIsNoNumberReadsAsTheDefaultInteger() {
        CQSettingsStore store;
        store.WriteString("Settings", "RotCrystSeq", "three");
        QCOMPARE(store.ReadInt("Settings", "RotCrystSeq", 0), 0);
    }
};

QTEST_GUILESS_MAIN(QSettingsStoreTest)
#include "qsettings_store_test.moc"
