// The application's own commands: starting the structure editor from the program folder (and
// the message when it is not there) and the About box.
#include <QtTest>

#include <QLabel>
#include <QTemporaryDir>

#include "tests/gui/test_doubles.h"
#include "xelmor/app/main_frame.h"
#include "xelmor/ui/commands.h"
#include "xelmor/version.h"

using namespace xelmor;
using namespace xelmor::test;

class AppCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void editorStartsFromTheProgramFolder() {
        QTemporaryDir programDir;
        MemorySettingsStore store;
        MarkCalibrated(store);
        MessageRecorder messages;
        RecordingShell shell;
        auto app = StartApp(store, programDir.path());
        messages.Clear(); // the folder holds no default spectrum
        const QString editor = QDir::toNativeSeparators(programDir.path()) + QDir::separator() +
                               QStringLiteral("tessalune");

        app->MainFrame()->Action(ID_EDITOR)->trigger();
        QCOMPARE(messages.messages.size(), std::size_t(1));
        QCOMPARE(messages.messages[0], MakeMessage((editor + " not found!").toStdString(),
                                                   MsgIcon::Exclamation, "Xelmor"));
        QVERIFY(shell.started.empty());

        QFile file(editor);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        messages.Clear();
        app->MainFrame()->OnCommand(ID_EDITOR);
        QVERIFY(messages.messages.empty());
        QCOMPARE(shell.started.size(), std::size_t(1));
        QCOMPARE(shell.started[0].program, editor);
        QCOMPARE(shell.started[0].arguments, QStringList());

        // A start that fails for another reason is not reported.
        shell.succeed = false;
        app->MainFrame()->OnCommand(ID_EDITOR);
        QVERIFY(messages.messages.empty());
    }

    void aboutBox() {
        MemorySettingsStore store;
        MarkCalibrated(store);
        MessageRecorder messages;
        QString version;
        DialogScript dialogs([&version](QDialog& d) {
            if (auto* label = d.findChild<QLabel*>(QStringLiteral("aboutVersion")))
                version = label->text();
            d.accept();
        });
        auto app = StartApp(store);
        app->MainFrame()->Action(ID_APP_ABOUT)->trigger();
        QCOMPARE(dialogs.titles, QStringList{QStringLiteral("About Xelmor")});
        // The version comes from the build's one version number, as xelmor-sim --version shows it.
        QCOMPARE(version, QStringLiteral("Version ") + QString::fromLatin1(kVersion));
    }
};

QTEST_MAIN(AppCommandsTest)
#include "app_commands_test.moc"
