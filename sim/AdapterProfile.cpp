/*
 * Builds simulated adapter profiles. `standardProfile` fills a well-behaved adapter, and
 * `scenarioProfile` starts from it for every name and changes only the few fields that make up
 * that scenario, returning nothing for an unknown name. `manyModes` generates a long mode list for
 * the scenario that needs one. `scenarioNames` lists exactly the names `scenarioProfile` accepts,
 * so usage text built from it stays in step.
 */
#include "AdapterProfile.h"

namespace sim {

QByteArray lineSettingText(const LineSetting& line)
{
    // Joins the three fields with commas, e.g. baud 115200, parity 'N', 8 data bits give
    // "115200,N,8".
    return QByteArray::number(line.baud) + ',' + line.parity + ',' + QByteArray::number(line.dataBits);
}

AdapterProfile standardProfile()
{
    AdapterProfile profile;
    profile.identityLines = {
        "Serial Number: 20417", "Signature: VT2-5F3A-91C0", "Version 2.14", "Hardware: 3", "BW:1.3",
    };
    // Listed neither by ID nor by description, so that each column sorts differently.
    profile.modes = {
        {"00", "Stock"}, {"A1", "Economy"}, {"01", "Stage 1"}, {"02", "Stage 2"}, {"B7", "Valet"},
    };
    profile.activeMode = "01";
    profile.selfTestLines = {
        "Self-test started", "Supply voltage: 12.6 V", "RAM: Ok",          "Flash: Ok", "CAN bus: Ok",
        "K-Line: Ok",        "Ext. power switch: Ok",  "Self-test passed",
    };
    return profile;
}

// Each branch returns at once, so a name selects exactly one change on top of the standard
// profile; an unlisted name, the empty one included, yields nullopt.
std::optional<AdapterProfile> scenarioProfile(const QByteArray& name)
{
    AdapterProfile profile = standardProfile();
    if (name == "standard")
        return profile;
    if (name == "silent") {
        profile.prefixes.clear();
        return profile;
    }
    if (name == "second-prefix") {
        profile.prefixes = {kSecondPrefix};
        return profile;
    }
    if (name == "no-status") {
        profile.answersStatus = false;
        return profile;
    }
    if (name == "noise") {
        // The size is given because the literal holds a NUL byte, which would otherwise end the
        // array there.
        profile.noiseBeforeBlock = QByteArray("\x00\xff#?\r\n~", 7);
        return profile;
    }
    if (name == "pieces") {
        profile.pieceSize = 3;
        return profile;
    }
    if (name == "test-stops") {
        // Half of the standard eight self-test lines, so the test breaks off after four.
        profile.selfTestStopsAfter = static_cast<int>(profile.selfTestLines.size() / 2);
        return profile;
    }
    if (name == "power-stuck") {
        profile.externalPower = false;
        profile.powerSwitches = false;
        return profile;
    }
    if (name == "alt-header") {
        profile.bootloader.answersHeaderPacket = false;
        return profile;
    }
    if (name == "page-naks") {
        profile.bootloader.naks = {{1, 1}, {3, 3}};
        return profile;
    }
    if (name == "page-fails") {
        profile.bootloader.naks = {{2, 4}};
        return profile;
    }
    if (name == "shuffled") {
        profile.bootloader.requestsOutOfOrder = true;
        return profile;
    }
    if (name == "page-beyond") {
        profile.bootloader.requestsBeyondEnd = true;
        return profile;
    }
    if (name == "bootloader-silent") {
        profile.bootloader.silent = true;
        return profile;
    }
    if (name == "in-bootloader") {
        profile.startsInBootloader = true;
        return profile;
    }
    if (name == "eight-bit") {
        // Index 1 is the "Signature:" line of the standard identity, which keeps its other parts
        // around the hazard bytes.
        profile.identityLines[1] = "Signature: VT2-" + kLineHazards + "-91C0";
        profile.modes.append({"C9", "Eight-bit " + kLineHazards + " mode"});
        return profile;
    }
    if (name == "many-modes") {
        profile.modes = manyModes(4000);
        // The active mode is one deep in the list rather than the first, so it can only be found
        // by reading far into the reply.
        profile.activeMode = profile.modes[2026].id;
        return profile;
    }
    if (name == "endless-test") {
        profile.selfTestEndless = true;
        profile.selfTestLineGapMs = 1;
        return profile;
    }
    if (name == "new-firmware") {
        profile.versionAfterUpload = "2.15";
        return profile;
    }
    if (name == "silent-after-upload") {
        profile.silentAfterUpload = true;
        return profile;
    }
    return std::nullopt;
}

// Numbers each mode in base 36 over the ID characters, three digits wide, most significant first;
// because the characters rise in byte order, the IDs come out in ascending order. They are
// distinct while `count` stays at or below 36 × 36 × 36 = 46656.
QList<Mode> manyModes(int count)
{
    // IDs of three characters from 0-9 and A-Z, so that none begins another.
    constexpr char kIdCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The array's size counts its terminating NUL, so subtracting one gives 36.
    constexpr int kBase = sizeof kIdCharacters - 1;
    QList<Mode> modes;
    for (int n = 0; n < count; ++n) {
        // Example: n = 37 gives 37/1296 % 36 = 0, 37/36 % 36 = 1 and 37 % 36 = 1, so the ID is
        // "011".
        const char digits[] = {kIdCharacters[n / (kBase * kBase) % kBase], kIdCharacters[n / kBase % kBase],
                               kIdCharacters[n % kBase]};
        // Built with an explicit length, since `digits` has no terminator.
        const QByteArray id(digits, sizeof digits);
        // Descriptions in another order than the IDs, so that each sort column moves rows.
        modes.append({id, "Map " + QByteArray::number((n * 7919) % count)});
    }
    return modes;
}

// Holds the same twenty names that `scenarioProfile` recognises, in the order the usage text shows
// them.
QByteArrayList scenarioNames()
{
    return {"standard",   "silent",     "second-prefix", "no-status",         "noise",
            "pieces",     "test-stops", "power-stuck",   "alt-header",        "page-naks",
            "page-fails", "shuffled",   "page-beyond",   "bootloader-silent", "in-bootloader",
            "eight-bit",  "many-modes", "endless-test",  "new-firmware",      "silent-after-upload"};
}

} // namespace sim
