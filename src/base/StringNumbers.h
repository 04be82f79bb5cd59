#pragma once

namespace tarvex::str {

// Numbers of the interface strings. 1 to 45 and 100 to 106 are the texts of the window and the
// report; 200 and up are the messages that the program adds (errors of files, runs and scans).
// A language file translates any of them under the key S<number> of its section "Strings".
enum Number : int {
    ContainersFrame = 1,
    ContainerNameFrame = 2,
    CapacityFrame = 3,
    ContainerListFrame = 4,
    ContainerAdd = 5,
    ContainerEdit = 6,
    ContainerDelete = 7,
    ElementsFrame = 8,
    ElementNameFrame = 9,
    SizeFrame = 10,
    TypeFrame = 11,
    ParentFrame = 12,
    ElementAdd = 13,
    ElementEdit = 14,
    ElementDelete = 15,
    AdminFrame = 16,
    Save = 17,
    Load = 18,
    Result = 19,
    ElementType = 20,
    GroupType = 21,
    Root = 22,
    FieldEmpty = 23,
    FieldNumber = 24,
    InputError = 25,
    NamePresent = 26,
    TypeMissing = 27,
    ParentMissing = 28,
    NoSelectedItem = 29,
    CannotEdit = 30,
    TypeSelectError = 31,
    GroupSelectError = 32,
    NoContainers = 33,
    NoEntities = 34,
    OutputFileName = 35,
    RunQuestion = 36,
    ReportContainer = 37,
    ReportGroup = 38,
    ReportElement = 39,
    TotalSize = 40,
    FreeSize = 41,
    Empty = 42,
    NotSorted = 43,
    ScanQuestion = 44,
    SortMethod = 45,
    About = 100,
    AboutProgram = 101,
    AboutVersion = 102,
    AboutStatus = 103,
    AboutLanguage = 104,
    AboutOs = 105,
    AboutAuthor = 106,

    // Collections (200-209).
    DuplicateKey = 200,
    MissingKey = 201,
    PositionOutOfRange = 202,

    // Record files (210-229).
    SaveFailed = 210,
    ContainerNameTooLong = 211,
    EntityNamesTooLong = 212,
    EmptyNameNotStorable = 213,
    LoadOpenFailed = 214,
    LoadDuplicateName = 215,
    LoadTruncated = 216,
    LoadLengthsOverrun = 217,
    LoadSizeNotFinite = 218,
    LoadCapacityNotFinite = 219,
    SizeNotStorable = 220,
    CapacityNotStorable = 221,

    // Distribution run and report (230-239).
    TooManyCandidates = 230,
    RunFailed = 231,
    ReportWriteFailed = 232,
    TreeCycle = 233,

    // Batch command (240-249).
    BatchCancelled = 240,
    BatchProgress = 241,
    BatchUnknownOption = 242,
    BatchMissingValue = 243,
    BatchBadValue = 244,
    BatchUnexpectedArgument = 245,
    BatchRepeatedOption = 246,
    BatchStandardOutput = 247,
    BatchBadContainer = 248,
    BatchUnknownUnit = 249,

    // Window (250-279).
    AboutStatusValue = 250,
    RunProgress = 251,
    Cancel = 252,
    LoadKeptLists = 253,

    // Catalogue scan (280-299).
    StartDirMissing = 280,
    ScanLeftOut = 281,
    ScanProgress = 282,

    // Batch command, continued (300-319).
    BatchUnknownPreset = 300,
    BatchBadCapacity = 301,
    BatchNeedsOption = 302,
    BatchNeedsSave = 303,
    BatchDirectoryUnreadable = 304,
    BatchListsUnwritable = 305,
    BatchNameHasLineBreak = 306,
    BatchNameHasNul = 307,
};

}  // namespace tarvex::str
