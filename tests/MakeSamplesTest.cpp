// velmora-make-samples, as the build and a user run it.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct SamplesRun {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

SamplesRun makeSamples(const QString& workingDirectory, const QStringList& arguments)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(MAKE_SAMPLES_PATH), arguments);
    process.waitForFinished(10000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

// An option is never taken for the folder to write into.
TEST(MakeSamples, AnswersHelpWithItsUsageAndRefusesUnknownOptions)
{
    QTemporaryDir here;
    const SamplesRun help = makeSamples(here.path(), {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("usage: velmora-make-samples")) << help.out.toStdString();
    const SamplesRun unknown = makeSamples(here.path(), {"--force", "out"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.startsWith("velmora-make-samples: unknown option '--force'\n"))
        << unknown.err.toStdString();
    EXPECT_TRUE(QDir(here.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    // A folder whose name begins with "-" is written after "--".
    EXPECT_EQ(makeSamples(here.path(), {"--", "-samples"}).exitCode, 0);
    EXPECT_EQ(QDir(here.filePath("-samples")).entryList(QDir::Files),
              (QStringList{"velmora-sample.rcm", "velmora-sample.rfw"}));
}
