/*
 * Holds the fixed strings and numbers of the library as compile-time constants, so that the class
 * factory, the command and the error boxes draw on the same texts.
 */
#pragma once
// Who the command is: its class, library, version and the texts a host shows for it.

namespace tarnwick::identity {

// Also goes with each error raised by the command, and titles the boxes of handlers without their
// own title.
inline constexpr const char* kLibraryTitle = "Prj_Tarnwick2Xl";
inline constexpr const char* kLibraryFile = "Prj_Tarnwick2Xl.dll";
inline constexpr const char* kTypeLibrary = "Project1";
inline constexpr const char* kClassName = "ClsTarnwickProp2Xl";
// Equals kTypeLibrary, a dot and kClassName; change the three together.
inline constexpr const char* kProgId = "Project1.ClsTarnwickProp2Xl";
inline constexpr const char* kClsid = "{5B443CF5-E5E1-4DAF-90B2-89DA781AEC8F}";
inline constexpr const char* kDefaultInterface = "_ClsTarnwickProp2Xl";
inline constexpr const char* kThreadingModel = "Apartment";

// Version block.
inline constexpr int kVersion[4] = {1, 0, 0, 0};
inline constexpr const char* kVersionText = "1.00";
inline constexpr const char* kProductName = "Prj_Tarnwick2Xl";
inline constexpr const char* kInternalName = "Prj_Tarnwick2Xl";
inline constexpr const char* kOriginalFileName = "Prj_Tarnwick2Xl.dll";
inline constexpr const char* kStringTable = "040904B0";

// The command's texts.
inline constexpr const char* kCommandName = "ExportFeaturesToFile";
// Serves as caption, tooltip and message alike.
inline constexpr const char* kCommandCaption = "Export Features Properties to File";
inline constexpr const char* kCommandCategory = "ArcGIS Tools";

} // namespace tarnwick::identity
