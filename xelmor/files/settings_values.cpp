/*
 * Reads and writes the program's values in the settings section of a SettingsStore. Checked
 * readers replace out-of-range values with fallbacks, and two tables use member pointers to map
 * label font values to their stored names, defaults and parameter-set members. The control panel
 * loads all table values once, and the index font dialog writes back only the changed ones and
 * reports which fonts to rebuild. At exit, the placement, folders, geometry kind, distance and
 * exported-image label values are written. A new pattern's defaults come from
 * ReadDocumentDefaults, and the spectrum path falls back to the delivered file.
 */
#include "xelmor/files/settings_values.h"

#include "structfile/number_format.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace xelmor {

namespace {

// Which label font a changed value makes stale.
enum class FontRebuild { None, Screen, Print };

// A label font value: its name, the default and where it lives in the parameter set.
struct FontSetting {
    // The value name under which the store keeps the value.
    std::string_view name;
    // Used when the store holds nothing under the name.
    int fallback;
    // Member pointer into CParameterSet, applied as params.*member to read or write the value for
    // any entry.
    int CParameterSet::*member;
};

// The values of the index font dialog, with the dialog's field and the font they affect.
struct IndexFontSetting {
    FontSetting value;
    // Member pointer into the dialog's value struct, so one entry links the dialog field, the
    // stored name and the parameter.
    int IndexFontValues::*field;
    // The offset entries are marked None and set no rebuild flag when they change.
    FontRebuild rebuild;
};

// Each of the seven entries covers one field of IndexFontValues; a field without an entry here is
// skipped by IndexFontsOf, StoreChangedIndexFonts and ReadPanelSettings.
constexpr std::array<IndexFontSetting, 7> kIndexFontSettings{{
    {{setting::kFontNoScreen, kStartFontNoScreen, &CParameterSet::m_FontNoScreen},
     &IndexFontValues::fontNoScreen,
     FontRebuild::Screen},
    {{setting::kFontNoPrint, kStartFontNoPrint, &CParameterSet::m_FontNoPrint},
     &IndexFontValues::fontNoPrint,
     FontRebuild::Print},
    {{setting::kFontHeightScreen, kStartFontHeightScreen, &CParameterSet::m_FontHeightScreen},
     &IndexFontValues::heightScreen,
     FontRebuild::Screen},
    {{setting::kFontHeightPrint, kStartFontHeightPrint, &CParameterSet::m_FontHeightPrint},
     &IndexFontValues::heightPrint,
     FontRebuild::Print},
    {{setting::kFontYoffsetScreen, kStartFontYoffsetScreen, &CParameterSet::m_FontYoffsetScreen},
     &IndexFontValues::yOffsetScreen,
     FontRebuild::None},
    {{setting::kFontYoffsetPrint, kStartFontYoffsetPrint, &CParameterSet::m_FontYoffsetPrint},
     &IndexFontValues::yOffsetPrint,
     FontRebuild::None},
    {{setting::kFontXoffset, kStartFontXoffset, &CParameterSet::m_FontXoffset},
     &IndexFontValues::xOffset,
     FontRebuild::None},
}};

// The label values of exported images, kept in memory by the export dialog and stored at exit.
constexpr std::array<FontSetting, 4> kBmpFontSettings{{
    {setting::kFontNoBmp, kStartFontNoBmp, &CParameterSet::m_FontNoBmp},
    {setting::kFontHeightBmp, kStartFontHeightBmp, &CParameterSet::m_FontHeightBmp},
    {setting::kFontXoffsetBmp, kStartFontXoffsetBmp, &CParameterSet::m_FontXoffsetBmp},
    {setting::kFontYoffsetBmp, kStartFontYoffsetBmp, &CParameterSet::m_FontYoffsetBmp},
}};

// Every program value lives in kSettingsSection, so these wrappers only fix the section.
int ReadInt(const SettingsStore& store, std::string_view name, int def) {
    return store.ReadInt(kSettingsSection, name, def);
}

void WriteInt(SettingsStore& store, std::string_view name, int value) {
    store.WriteInt(kSettingsSection, name, value);
}

} // namespace

std::string RecentFileValueName(int index) {
    // 32 bytes hold "File" plus any int; index 3 gives "File3".
    char name[32];
    std::snprintf(name, sizeof name, kRecentFileValueFormat, index);
    return name;
}

int ReadCheckedInt(const SettingsStore& store, const IntSetting& setting) {
    // The store's fallback covers a missing value and the range check covers a stored one; with
    // kTransOrBackSetting's range 0..1, a stored 2 reads as kStartTransOrBack.
    const int value = ReadInt(store, setting.name, setting.fallback);
    return value >= setting.min && value <= setting.max ? value : setting.fallback;
}

double ReadCheckedReal(const SettingsStore& store, const RealSetting& setting) {
    // A missing value arrives as empty text and goes through ParseDouble like any other; a result
    // of 0, for instance, is below kSpotWidthSetting's minimum of 0.1 and reads as
    // kStartSpotWidth.
    const double value = ParseDouble(store.ReadString(kSettingsSection, setting.name, ""));
    // Written so that NaN fails the check as well.
    return value >= setting.min && value <= setting.max ? value : setting.fallback;
}

void WriteReal(SettingsStore& store, std::string_view name, double value) {
    // Stored as text, the form ReadCheckedReal reads back.
    store.WriteString(kSettingsSection, name, FormatNumber(value, 8));
}

DocumentDefaults ReadDocumentDefaults(const SettingsStore& store) {
    // Fields of DocumentDefaults not set below keep their own initial values.
    DocumentDefaults d;
    d.transOrBack = ReadCheckedInt(store, kTransOrBackSetting);
    d.D = ReadCheckedReal(store, kDSetting);
    d.rotCrystSeq = ReadCheckedInt(store, kRotCrystSeqSetting);
    d.filmWidth = ReadCheckedReal(store, kFilmWidthSetting);
    d.filmHeight = ReadCheckedReal(store, kFilmHeightSetting);
    d.spotWidth = ReadCheckedReal(store, kSpotWidthSetting);
    d.spotHeight = ReadCheckedReal(store, kSpotHeightSetting);
    return d;
}

std::string DeliveredSpectrumPath(std::string_view programDir) {
    std::string path(programDir);
    // preferred_separator is one character on each platform, so the cast only narrows its type; a
    // programDir that already ends in a separator gets a second one.
    path += static_cast<char>(std::filesystem::path::preferred_separator);
    path += kDefaultSpectrumFileName;
    return path;
}

std::string ReadDefaultSpectrumPath(const SettingsStore& store, std::string_view programDir) {
    std::string path = store.ReadString(kSettingsSection, setting::kDefaultSpectrum, "");
    // An empty stored path counts as none, so clearing the value brings back the delivered
    // spectrum.
    if (path.empty())
        return DeliveredSpectrumPath(programDir);
    return path;
}

void WriteDefaultSpectrumPath(SettingsStore& store, std::string_view path) {
    store.WriteString(kSettingsSection, setting::kDefaultSpectrum, path);
}

LastFolders ReadLastFolders(const SettingsStore& store, std::string_view programDir) {
    // The program folder is passed as the store's default, so each folder falls back on its own.
    return {store.ReadString(kSettingsSection, setting::kDirSpectrum, programDir),
            store.ReadString(kSettingsSection, setting::kDirCrystal, programDir)};
}

MainFramePlacement ReadFramePlacement(const SettingsStore& store) {
    MainFramePlacement frame;
    // Only the exact value 1 counts as maximised; any other stored value leads to reading the
    // rectangle.
    if (ReadInt(store, setting::kMainFrmMax, 0) == 1) {
        frame.maximised = true;
        return frame;
    }
    frame.x = ReadInt(store, setting::kMainFrmX, kDefaultFrameX);
    frame.y = ReadInt(store, setting::kMainFrmY, kDefaultFrameY);
    frame.cx = ReadInt(store, setting::kMainFrmCX, kDefaultFrameCX);
    frame.cy = ReadInt(store, setting::kMainFrmCY, kDefaultFrameCY);
    return frame;
}

void WriteExitValues(SettingsStore& store, const MainFramePlacement& frame,
                     const LastFolders& folders, const CParameterSet& params) {
    if (frame.maximised) {
        WriteInt(store, setting::kMainFrmMax, 1);
    } else {
        WriteInt(store, setting::kMainFrmMax, 0);
        WriteInt(store, setting::kMainFrmX, frame.x);
        WriteInt(store, setting::kMainFrmY, frame.y);
        WriteInt(store, setting::kMainFrmCX, frame.cx);
        WriteInt(store, setting::kMainFrmCY, frame.cy);
    }
    // An empty folder is skipped, so the folder stored in an earlier session stays.
    if (!folders.spectrum.empty())
        store.WriteString(kSettingsSection, setting::kDirSpectrum, folders.spectrum);
    if (!folders.crystal.empty())
        store.WriteString(kSettingsSection, setting::kDirCrystal, folders.crystal);
    WriteInt(store, setting::kTransOrBack, params.m_TransOrBack);
    WriteReal(store, setting::kD, params.m_D);
    // Writes each of the four exported-image label values under its own name; the index font
    // values are written only when the index font dialog changes them.
    for (const FontSetting& font : kBmpFontSettings)
        WriteInt(store, font.name, params.*font.member);
}

std::optional<int> ReadCalibZoom(const SettingsStore& store) {
    const int value = ReadInt(store, setting::kCalibZoom, kCalibZoomMissing);
    // kCalibZoomMissing is negative, so a missing value takes this branch, as a stored 0 does.
    if (value <= 0)
        return std::nullopt;
    return value;
}

void ReadPanelSettings(const SettingsStore& store, CParameterSet& params) {
    // Without a usable value, ClearZoomCalibration is called rather than leaving the parameter set
    // as it was.
    if (const std::optional<int> calibZoom = ReadCalibZoom(store))
        SetZoomCalibration(params, *calibZoom);
    else
        ClearZoomCalibration(params);
    // Font values are taken as stored, with the table's fallback applying only to a missing value.
    for (const IndexFontSetting& font : kIndexFontSettings)
        params.*font.value.member = ReadInt(store, font.value.name, font.value.fallback);
    for (const FontSetting& font : kBmpFontSettings)
        params.*font.member = ReadInt(store, font.name, font.fallback);
}

void WriteCalibZoom(SettingsStore& store, int calibZoom) {
    WriteInt(store, setting::kCalibZoom, calibZoom);
}

void WriteRotCrystSeqDefault(SettingsStore& store, int sequence) {
    WriteInt(store, setting::kRotCrystSeq, sequence);
}

void WriteFilmSizeDefault(SettingsStore& store, double width, double height) {
    WriteReal(store, setting::kFilmWidth, width);
    WriteReal(store, setting::kFilmHeight, height);
}

void WriteSpotSizeDefault(SettingsStore& store, double width, double height) {
    WriteReal(store, setting::kSpotWidth, width);
    WriteReal(store, setting::kSpotHeight, height);
}

std::string ReadDefaultImportBitmapWidth(const SettingsStore& store) {
    return store.ReadString(kSettingsSection, setting::kDefaultImportBitmapWidth,
                            kDefaultImportBitmapWidthText);
}

bool StoreDefaultImportBitmapWidth(SettingsStore& store, double widthMm) {
    // The negated test also rejects NaN, and isfinite rejects infinity; 1.0 is refused, while 142
    // is stored and returns true.
    if (!(widthMm > 1.0) || !std::isfinite(widthMm))
        return false;
    WriteReal(store, setting::kDefaultImportBitmapWidth, widthMm);
    return true;
}

IndexFontValues IndexFontsOf(const CParameterSet& params) {
    IndexFontValues values;
    // Copies each parameter into its dialog field through the two member pointers.
    for (const IndexFontSetting& font : kIndexFontSettings)
        values.*font.field = params.*font.value.member;
    return values;
}

IndexFontChange StoreChangedIndexFonts(SettingsStore& store, CParameterSet& params,
                                       const IndexFontValues& chosen) {
    IndexFontChange change;
    for (const IndexFontSetting& font : kIndexFontSettings) {
        const int value = chosen.*font.field;
        int& current = params.*font.value.member;
        // Unchanged values are neither written to the store nor counted toward a rebuild.
        if (value == current)
            continue;
        current = value;
        WriteInt(store, font.value.name, value);
        // A change to any screen entry sets screenFont and a change to any print entry sets
        // printFont; several changes to one font still set its flag just once.
        if (font.rebuild == FontRebuild::Screen)
            change.screenFont = true;
        else if (font.rebuild == FontRebuild::Print)
            change.printFont = true;
    }
    return change;
}

} // namespace xelmor
