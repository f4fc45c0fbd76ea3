#pragma once

#include "frame/system.h"

namespace tambu {

/// The state of one run of the program. Texts are held without padding; directories as the user would write them
/// (see platform/files.h).
struct blmapp {
    Edition gcVariant = Edition::Workshop;
    QString gcHuxTekst; ///< the agency's name in messages
    bool glHuxStartet = false;
    bool glAvbrytSystem = false; ///< the program is ending, by the error handler or with the system
    int gnTestModus = 0;

    QString DirStd;      ///< the base directory, with the region's level where there is one
    QString DirStdHoved; ///< the base directory without it
    QString DirInn;      ///< settlement files to be read
    QString DirInnBu;    ///< those read without errors
    QString DirInnFeil;  ///< those read with errors
    QString DirInnTmp;
    QString DirUt;   ///< send files for the EDI program
    QString DirUtOk; ///< receipts: incoming at the workshop, outgoing at the offices
    QString DirUtOkXML;
    QString DirBackup;
    QString DirRestore;
    QString DirData;
    QString DirDataSamlet;
    QString DirFrikort;
    QString DirTemp;
    bool IniDirInn = false; ///< the ini file named the directory, so the settings row does not
    bool IniDirUt = false;
    bool IniDirTemp = false;
    bool IniDirUtOk = false;

    QString TxtLeverandor = "Ortopedisk verksted";
    bool VisMerknad = false;
    int EdiFormatNr = 0;
    bool AutoKred = false;
    int FaktAuto = 0;
    int MinAntMndrSlett = 12;
    QString LagreTilStasjon = "w:"; ///< where exports are proposed
    bool IngenRespons = false;      ///< no receipts are written or uploaded
    bool Regionvis = false;
    QString RegionFraInifil;
    int TestModus = 0;
    QString gcFTPServer;
    QString gcFTPUser;
    QString gcFTPPassword;
    QString gcFTPDirectory;

    // Installations have these in their ini files. They are read, and nothing depends on them.
    QString gcFTPServerXML;
    QString gcFTPUserXML;
    QString gcFTPPasswordXML;
    QString gcFTPDirectoryXML;
    bool XMLFormatUt = false;
    int ApprecVersjon = 0;
    int FrikortUttrekkVersjon = 0;
    bool FrikortLoggModus = false;
    QString Skriver2310;
    QString Skriver2320;
    QString Skriver2330;
    QString Skriver2340;
    QString Skriver2350;
    QString Skriver2360;

    QString BrukerId; ///< at most eight characters
    bool BareLese = false;
    QString RegionNr;
    QString ProgramDato;
    QString SesjonsNr; ///< four digits; empty when the temp directory gave none
    QString SemaforFilnavn;
    bool Avbryt = false;    ///< the start failed
    bool Foreldede = false; ///< the user has opened for outdated invoices
    bool SkriverValgt = false;

    int CurrOppgjoerId = 0; ///< the current settlement; 0 for none
    QString CurrOppgjoerNr;
    QString CurrOrgNummer;
    QString CurrAvdelingsNr;
    int CurrLoepeNr = 0;
    QString CurrLeverandoerNavn;
    QString CurrAvdelingsNavn;
    int GmlOppgjoerId = 0;
    bool CurrUgyldig = false;

    bool isWorkshop() const { return gcVariant == Edition::Workshop; }
    bool isLocalOffice() const { return gcVariant == Edition::LocalOffice; }
    bool isHeadOffice() const { return gcVariant == Edition::HeadOffice; }
};

} // namespace tambu
