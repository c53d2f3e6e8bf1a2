#pragma once

// The data-building tool: readable descriptions become data files, data files become JSON again, and
// member files become web stream containers.
//
// Description of a data file (the shape that DumpDataFile prints, so a dump builds the same file):
//     {
//       "version": 6,                  // format version, default 6
//       "byteOrder": "little",         // or "big"
//       "externals": ["level1", {"path": "...", "guid": [0, 0, 0, 0], "type": 0, "assetPath": ""}],
//       "types": [{"id": 4, "tree": {...}}],   // optional stored trees by type key
//       "objects": [{"id": 1, "class": "GameObject", "fields": {"m_Name": "Ball"}}],
//       "trailer": ""                  // version 5 and later
//     }
// An object's fields are laid over the default values of a fresh object of its class and encoded by
// the class's own type tree (or by the stored tree of its type ID when "types" gives one). Further
// object keys: "typeID" (default: the class ID), "flag" (1: destroyed), "bytes" (the data as hex,
// instead of fields). A reference is {"file": F, "id": fileID}: F is 0 or "" for the same file, an
// external index, or a path (added to the externals when not listed).

#include "Runtime/Audio/AudioClip.h"
#include "tools/kdata/TypeTreeCodec.h"

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

class Mesh;
class Object;
namespace Glazewerk
{
class IntShader;
}

namespace kdata
{
// Registers every engine class the tool writes (once; the classes of a program's EngineStart).
void RegisterWrittenClasses();
// The tool's start of the engine core: the classes it writes and the class registry (once).
void EnsureEngineClasses();
// Registers the script host's classes, builds the class registry with them and installs the script
// layout and host starter.
void LinkScriptClasses();
// Lays out a behaviour of a script class: its type tree and its stored bytes with a new instance's
// values (written without file-relative references); throws Error when it can't. LinkScriptClasses
// installs the script host's; without it descriptions with a "script" are refused.
typedef void ScriptLayoutFunction(std::string const& className, std::string const& assembly, TypeTree& tree,
                                  std::vector<UInt8>& bytes, std::string const& where);
void SetScriptLayoutFunction(ScriptLayoutFunction* function);
// Starts a script host whose engine assembly and domain loader come from folder and whose game
// assemblies are the named files of that folder; does nothing when a host is running. LinkScriptClasses
// installs the script host's; throws Error when the host can't start.
// Without mustStart, a program without a script runtime starts none and returns.
typedef void ScriptHostStarter(std::string const& folder, std::vector<std::string> const& assemblies, bool mustStart);
void SetScriptHostStarter(ScriptHostStarter* starter);
// The folder of compiled assemblies a script host is started from when a description gives a
// behaviour its "script" and no host runs yet; empty (the default): none is started.
void SetScriptAssemblyFolder(std::string const& folder);
// A file name without a folder part ('/', '\\'), NUL, "." or "..".
bool IsPlainFileName(std::string const& name);
// The distinct assemblies that the "script" entries of objects name (a plain file name each).
std::vector<std::string> ScriptAssembliesOf(Json const& objects);
// Starts the script host for the assemblies when a folder is set and objects lay out scripts (or, where
// a runtime can start, name script assets' assemblies, so their classes are checked).
void PrepareScriptHost(Json const& objects, std::vector<std::string> assemblies);

// Where a description's entries come from and what they may refer to, for messages and checks.
struct EntrySource
{
    std::string label; // the entry's place: "scenes/demo.json: objects[11] (id 22)"
    SInt32 idOffset = 0; // moved by this much from the file that names it (same-file references too)
};
struct BuildOptions
{
    std::string file; // the description's file, named in messages
    std::vector<EntrySource> entries; // one per object; default: "FILE: objects[I] (id N)", not moved
    // The file IDs of the built-in resource file (references into it are checked against them) and its
    // objects' names ("builtin:NAME" references); default: the engine's (DefaultBuiltinResources), and
    // a reference to another of its IDs is a warning (a bundle's "builtinResources" may hold it).
    std::set<SInt32> builtinIDs;
    std::map<std::string, SInt32> builtinNames;
    // In a bundle: the data files a reference may name by path besides the built-in resource file
    // (another is refused: it would load as none); empty: any path.
    std::set<std::string> bundleFiles;
    // In a bundle: the tags its tag manager defines, by number (a game object's m_Tag must be one);
    // empty: not checked.
    std::map<UInt32, std::string> tags;
    // The description is the built-in resource file's: its objects may refer to the built-in scripts.
    bool builtinResourceFile = false;
    // Keep references to entries of another class and components their game object does not list, as
    // the stored format allows: for fixtures of damaged files that the player must survive.
    bool allowDamage = false;
};
// The path under which data files refer to the built-in resource file.
extern char const kBuiltinResourcesPath[];
// The built-in primitive meshes by name (Cube, Sphere, Capsule, Cylinder, Plane) and by object name.
std::map<std::string, SInt32> BuiltinMeshNames();

// Entries: "id" (file ID), "class" (name or ID) or "classID", "typeID", "flag", "fields" or "bytes",
// "script" (MonoBehaviour), the preparers' keys; a dump's "byteStart", "byteSize", "note" and "error"
// are ignored. Another key, a reference to an ID no entry has, a game object's component listed under
// another class ID and an enumerated field outside its values are errors naming the entry.
std::vector<UInt8> BuildDataFile(Json const& description, BuildOptions const& options = BuildOptions());
// Warnings of builds since the last call (mistakes the stored format allows), oldest first.
void Warn(std::string const& message);
std::vector<std::string> TakeWarnings();
// Checks that a script asset's class exists in its assembly; throws Error when it doesn't. Installed
// by LinkScriptClasses; false when no script host runs to check with.
typedef bool ScriptClassChecker(std::string const& className, std::string const& assembly, std::string const& where);
void SetScriptClassChecker(ScriptClassChecker* checker);
// An object's fields as a description gives them, through its own transfer.
Json ObjectFields(Object& object);
// Rewrites an object description's own keys into fields before it is encoded; null: none.
typedef void (*ObjectPreparer)(Json& object, std::string const& where);
void SetObjectPreparer(ObjectPreparer preparer);
// Turns an entry that stands for several objects into their entries, or returns null to keep it whole;
// null: none.
typedef Json (*EntrySplitter)(Json const& entry, std::string const& where);
void SetEntrySplitter(EntrySplitter splitter);
// Shader objects may give "shaderFile" (a shader file, relative to sourceFolder, parsed at build time:
// a parse error fails the build with its line), Material objects "material": {"shader": reference,
// "colors": {"_Color": [r, g, b, a]}, "floats": {"_Shininess": 0.5}, "textures": {"_MainTex":
// {"texture": reference, "scale": [x, y], "offset": [x, y]}}}. Texture2D objects may give "textureFile"
// (a PNG or JPEG file, relative to sourceFolder, kept as decoded) or "image": {"file": "brick.png" (PNG or
// JPEG, relative to sourceFolder), "format": "RGB24" (Alpha8, ARGB4444, RGB24, RGBA32, ARGB32, RGB565;
// default: as decoded), "mipMaps": true, "filter": "point" | "bilinear" | "trilinear", "wrap": "repeat" |
// "clamp", "aniso": 1}. Font objects may give "fontFile" (SplitFontEntry).
void InstallShaderBuild(std::string const& sourceFolder);
// The engine's shader parser on a shader text (null when it does not parse; the errors are the parser's).
// The lexer echoes text it skips to standard output, as the player's console shows it; kdata keeps that
// echo off its own output and messages.
Glazewerk::IntShader* ParseShaderText(std::string const& text);
// The name and the declared properties of a shader text, in their order; false when it does not parse.
bool ShaderPropertyNames(std::string const& text, std::string& shaderName, std::vector<std::string>& names);
// Rewrites a Texture2D description's "textureFile" into the texture's fields; throws Error on bad input.
void PrepareTexture(Json& object, std::string const& sourceFolder, std::string const& where);
// Rewrites a Texture2D description's "image" into the texture's fields; throws Error on bad input.
void PrepareTextureImage(Json& object, std::string const& sourceFolder, std::string const& where);
// Sounds. AudioClip objects may give "audioFile": a WAV (8- or 16-bit PCM, mono or stereo), Ogg Vorbis or
// MP3 file relative to sourceFolder; "fields" laid over the clip's (say {"m_DecompressOnLoad": true}).
void PrepareAudioClip(Json& object, std::string const& sourceFolder, std::string const& where);
struct WavData
{
    int channels = 0;
    int frequency = 0;
    int bits = 0;
    std::vector<UInt8> samples;
};
// The PCM of a WAV file; throws Error for anything else or a chunk that runs past the end.
WavData ParseWav(std::vector<UInt8> const& bytes);
struct Mp3Data
{
    int channels = 0;
    int frequency = 0;
    int framesPerPacket = 0;
    UInt32 maxPacketSize = 0;
    // One packet per MPEG frame, offsets into data.
    std::vector<AudioClip::TransferableAudioStreamPacketDescription> packets;
    std::vector<UInt8> data;
};
// The Layer III frames of an MP3 file (after an ID3v2 tag); throws Error when there are none.
Mp3Data ParseMp3(std::vector<UInt8> const& bytes);
// name labels messages. Throws when the header or metadata is rejected.
Json DumpDataFile(std::vector<UInt8> const& bytes, std::string const& name);

struct WebMemberSource
{
    std::string name; // member name inside the container
    std::string path; // file to read
};
// "NAME=PATH" or "PATH" (named by its last path component).
WebMemberSource ParseWebMember(std::string const& argument);
std::vector<UInt8> BuildWebStream(std::vector<WebMemberSource> const& members);
// Whether the bytes start as a web stream container does.
bool IsWebStream(std::vector<UInt8> const& bytes);
// A container's header, level table, body sizes and members (offset and size in the decoded body);
// members that are data files also hold their dump under "dataFile". Throws when the container is
// not one the player reads to its end.
Json DumpWebStream(std::vector<UInt8> const& bytes, std::string const& name);

// A player bundle (the folder that holds "Data/"):
//     {
//       "globals": {"PlayerSettings": {"productName": "Ball"}, ...},   // fields of global managers
//       "scripts": {"assemblies": ["KreloGame.dll"]},                  // the game's assemblies
//       "levels": [{"name": "Menu.scene", "objects": [...]},          // or {"name": ..., "file": "menu.json"}
//                  {"name": "Course.scene", "file": "course.json"}]
//     }
// Every global manager class is written at file ID slot + 1 of "mainData" (defaults where "globals"
// names none), the build settings list the level names, the first level's objects follow in
// "mainData" (their file IDs, and same-file references to them, moved up by 17) and further levels
// become "level0", "level1", ..., and "krelo default resources" holds the engine's built-in resources
// (DefaultResourcesDescription) and the objects of the "builtinResources" file, which replace the
// engine's of the same file IDs.
// Scene files of "file" are read relative to baseFolder; every file an entry names (shaderFile,
// textureFile, image.file) is relative to the file that names it. Messages name descriptionFile (the
// description's own path) and the scene files with the entry's index and id there. Where the script
// classes are linked, the script manager names the engine assembly (index 0) and the game's
// assemblies (index 2 on, identified by file name) and lists the first level's script assets.
std::vector<std::pair<std::string, std::vector<UInt8>>> BuildBundleFiles(Json const& description,
                                                                         std::string const& baseFolder,
                                                                         std::string const& descriptionFile = std::string());
// Writes the bundle, making its folders (and their parents) when missing and removing files of the kinds
// it writes (mainData, levelN, the built-in resources, *.dll, *.exe, *.mdb, *.so) left by an earlier build
// from "Data/"; it writes only inside the bundle folder: a link at "Data" is refused, and a link at a
// file's name is replaced, never written through. With an assembly folder, the engine's assemblies (KreloEngine.dll,
// KreloDomainLoad.exe, KreloScript.Lang.dll) and the game's, each with its debug file when there is
// one, are copied from it into "Data/".
void BuildBundle(std::string const& descriptionPath, std::string const& bundleFolder,
                 std::string const& assemblyFolder = std::string());

// A per-character font from a TrueType file: its glyphs rendered at pixelSize into an Alpha8 atlas.
struct FontBuildOptions
{
    std::string fontPath;
    std::string name;
    int pixelSize = 16;
    int maximumTextureSize = 1024;
    std::vector<int> characters; // character codes
};
// Printable ASCII, the characters of a font that names none.
std::string DefaultFontCharacters();
// The codes of a UTF-8 text.
std::vector<int> ParseCharacterList(std::string const& text);
// Description of a data file holding the font's texture (file ID 1) and the font (file ID 2); the font
// holds the face's pair kerning between its characters.
Json BuildFontDescription(FontBuildOptions const& options);
// A description's font entry, {"id": 10102, "class": "Font", "fontFile": "DejaVuSans.ttf", "size": 16,
// "characters": "0123456789", "texture": 10103, "fields": {...}}, as the two entries it stands for: the
// atlas Texture2D at "texture" (default: the font's id + 1) and the Font referring to it, the entry's
// fields laid over the built ones. The font file is relative to sourceFolder; size defaults to 16
// pixels, characters to DefaultFontCharacters(), the name to the file's. Throws Error on bad input.
Json SplitFontEntry(Json const& entry, std::string const& sourceFolder, std::string const& where);

// The object's fields as a description gives them, through its own transfer.
Json ObjectFields(Object& object);

// Meshes. A description:
//     {"name": "Quad", "vertices": [[x, y, z], ...], "normals": [[x, y, z], ...], "tangents": [[x, y, z, w], ...],
//      "uv": [[u, v], ...], "uv1": [[u, v], ...], "colors": [[r, g, b, a], ...],   // colours 0..1
//      "subMeshes": [[0, 1, 2, ...], {"strip": [0, 1, 2, 3]}, {"triangles": [...]}]}
// Every channel but the positions is optional and has one entry per vertex; without normals the mesh
// gets smooth normals from its triangles; the bounds are computed. A Wavefront OBJ file gives
// positions, normals and uvs as stored (faces fan-triangulated, one vertex per distinct corner, one
// sub-mesh per "usemtl" material in order of appearance). Bad input throws Error naming the place.
// Faces that wind against their own normals are one warning per mesh (the place of the first: an OBJ
// face's line, a description's triangle, after the file it came from when given).
void BuildMeshFromDescription(Json const& description, Mesh& mesh, std::string const& file = std::string());
void BuildMeshFromObj(std::string const& text, std::string const& name, Mesh& mesh);
// The built-in primitives: a cube of side 1, a sphere of radius 0.5, a capsule and a cylinder of
// radius 0.5 and height 2 along y, and a 10 × 10 plane in x-z facing +y, centred on the origin.
enum class PrimitiveMesh
{
    kCube,
    kSphere,
    kCapsule,
    kCylinder,
    kPlane
};
void BuildPrimitiveMesh(PrimitiveMesh kind, Mesh& mesh);
// Description of a data file holding the mesh as file ID 1.
Json MeshFileDescription(Mesh& mesh);
// The mesh of a description (.json) or OBJ file (.obj) as a data file description; name overrides
// the mesh's name (default: the description's, else the file's).
Json BuildMeshFile(std::string const& path, std::string const& name);
// The built-in resource file's objects this tool makes: the primitive meshes at their file IDs.
Json BuiltinResourcesDescription();
// Every bundle's built-in resource file: the primitive meshes, the default material (Default-Diffuse)
// and its shader, the GUI font (Arial Rounded Bold) with its atlas, material (Font Material) and text
// shader (GUI/Text Shader), the GUI skin's textures and, withSkin, the skin (GameSkin), a behaviour
// that only a script host lays out. Its files are read from kBuiltinFilesFolder.
Json DefaultResourcesDescription(bool withSkin);
// The folder under which ReadBinaryFile serves the files built into the tool.
extern char const kBuiltinFilesFolder[];
// A file built into the tool, when path is under kBuiltinFilesFolder: false for another path; throws
// Error for a name the tool lacks.
bool ReadBuiltinFile(std::string const& path, std::vector<UInt8>& bytes);
// The file IDs an entry stands for: its id, and a font file entry's atlas.
std::vector<SInt32> EntryFileIDs(Json const& entry);
// Adds the file IDs of the built-in file's entries and their names (m_Name) as "builtin:NAME" finds them.
void AddBuiltinNames(Json const& objects, std::set<SInt32>& ids, std::map<std::string, SInt32>& names);
// The default built-in resources' file IDs and names, without building them.
void DefaultBuiltinResources(std::set<SInt32>& ids, std::map<std::string, SInt32>& names);
// Makes the relative file names of objects (shader, texture, image, mesh, audio and font files)
// relative to folder: every path is relative to the file that names it.
void ResolveSourcePaths(Json& objects, std::string const& folder);

// A whole input file (or a file built into the tool), through the engine's checked open: a FIFO, folder,
// device or dangling link is refused without blocking, and so is a file past kMaxInputFileBytes, before
// a byte is read. Throws Error.
std::vector<UInt8> ReadBinaryFile(std::string const& path);
// The same, a failure's message starting with where (the entry and key that name the file).
std::vector<UInt8> ReadBinaryFile(std::string const& path, std::string const& where);
// Writes the file whole (a temporary file beside it, synced, renamed over it): a failure leaves the old
// file as it was. Throws Error when the write fails or path is not a regular file of this user (a link,
// a folder, a device, a FIFO).
void WriteBinaryFile(std::string const& path, std::vector<UInt8> const& bytes);
// What a description (or a mesh description) may hold: its size, one string's, and the depth of its
// nested arrays and objects. More is refused before it is parsed.
constexpr size_t kMaxDescriptionBytes = size_t(256) << 20;
constexpr size_t kMaxDescriptionStringBytes = size_t(64) << 20;
constexpr size_t kMaxDescriptionDepth = 512;
// What an input file the tool reads whole (a texture, mesh, sound, font, shader or assembly) may hold.
constexpr size_t kMaxInputFileBytes = size_t(256) << 20;
// Parses a JSON file, recording where its entries start (RecordEntryPositions).
Json ReadJsonFile(std::string const& path);
// The same for a file's text already read; file names the file in messages. watch, when given, sees each
// value as it is parsed (nlohmann's parser callback) and may throw Error to refuse the text there.
Json ParseJsonText(std::string const& file, std::string const& text, Json::parser_callback_t const& watch = nullptr);
// Records, for the file, the line and column at which each element of its "objects" arrays starts
// ("objects[3]", "levels[1].objects[0]"), from the file's text before it is parsed; throws Error at the
// place of nesting past kMaxDescriptionDepth, a string past kMaxDescriptionStringBytes or a number past
// a double's range.
void RecordEntryPositions(std::string const& file, std::string const& text);
// An entry's place in messages: "FILE:LINE:COLUMN: objects[3]" where its position was recorded, else
// "FILE: objects[3]" (just the path without a file).
std::string EntryPlace(std::string const& file, std::string const& entryPath);

// Parses a shader file; prints its parse errors ("PATH:LINE: message") and returns 1 when it has any,
// else prints its name and subshader count and returns 0.
int CheckShaderFile(std::string const& path, std::ostream& out);

// The type tree of a new object of the class and its field values; throws Error when the class can't be
// produced here.
void ClassTreeAndDefaults(int classID, TypeTree& tree, Json& defaults);
// The references of docs/ (Reference.cpp). The messages a behaviour receives, one a line: the method's
// name, its return type, its parameter lists (alternatives separated by " | ", "" for none) and, for a
// method the player never calls, why; the script host's methods first, then the engine's messages.
void WriteScriptMessages(std::ostream& out);
// docs/classes.md: every class the tool writes with its stored fields, their types, new objects' values
// and enumerations' names.
std::string ClassesReference();

// The command line: kdata bundle | build | dump | web | shader | font | mesh | builtin | classes | messages, each with its
// options, and --help (on out). Errors and warnings go to err. Returns the exit status (0 success,
// 1 failure, 2 a bad command line, printed with the command's usage).
int RunKdata(std::vector<std::string> const& arguments, std::ostream& out, std::ostream& err);
} // namespace kdata
