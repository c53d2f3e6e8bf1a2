// The bindings of downloads: a managed WWW holds one reference to its engine request in its first field
// (cleared on disposal) and reads the request's state, data, image and asset bundle through it. Data is
// read only once HasDownloadedOrMayBlock allows it; otherwise the neutral result is returned.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Export/KreloWebStream.h"
#include "Runtime/Export/WebStreamBundle.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MainThreadQueue.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/WrapperOwnedNatives.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <dirent.h>

#include <climits>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace
{
char const kDisposed[] = "WWW class has already been disposed.";
char const kAssetBundleFailed[] = "Failed to load asset bundle";

MonoClassField* RequestField(MonoObject* self)
{
    return mono_class_get_field_from_name(mono_object_get_class(self), "m_Ptr");
}

// The engine request of the managed object, null once disposed.
WWW* RequestOf(MonoObject* self)
{
    if (self == nullptr)
        return nullptr;
    MonoClassField* field = RequestField(self);
    if (field == nullptr)
        return nullptr;
    WWW* request = nullptr;
    mono_field_get_value(self, field, &request);
    return request;
}

void SetRequest(MonoObject* self, WWW* request)
{
    if (MonoClassField* field = RequestField(self))
        mono_field_set_value(self, field, &request);
}

// The request of a guarded member: a disposed object raises.
WWW& Guarded(MonoObject* self)
{
    WWW* request = RequestOf(self);
    if (request == nullptr)
        RaiseNullException(kDisposed);
    return *request;
}

// The received bytes up to the first zero byte as text; invalid UTF-8 gives "".
MonoString* DataAsText(WWW& request)
{
    UInt8 const* data = request.GetData();
    size_t size = request.GetSize();
    void const* zero = size > 0 ? std::memchr(data, 0, size) : nullptr;
    if (zero != nullptr)
        size = size_t(static_cast<UInt8 const*>(zero) - data);
    if (size > size_t(INT_MAX))
        return MonoStringNew("");
    return MonoStringNewLength(reinterpret_cast<char const*>(data), int(size));
}

std::string UTF8OrEmpty(MonoArray* array, int index)
{
    return MonoStringToCpp(mono_array_get(array, MonoString*, index));
}

// The names beside which a stream's members may not be registered: the files of the data folder.
std::vector<std::string> DataFolderNames()
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(File::GetCurrentDirectory().empty() ? "." : File::GetCurrentDirectory().c_str()))
    {
        while (dirent* entry = readdir(folder))
            names.push_back(entry->d_name);
        closedir(folder);
    }
    return names;
}

// Registers the stream's member files as in-memory data files and makes the bundle of the first
// member (or an empty one); the bundle keeps the stream alive. Null with the error logged on refusal;
// raises before anything is registered when this program can't make bundles.
AssetBundle* OpenStreamBundle(KreloWebStream& stream)
{
    RequireScriptCreatable<AssetBundle>();
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr)
    {
        ErrorString(kAssetBundleFailed);
        return nullptr;
    }
    std::shared_ptr<void const> keepAlive = RetainWebStream(stream);
    WebStreamMembers loaded =
        RegisterWebStreamMembers(*manager, stream.GetCompressedFile()->GetFiles(), DataFolderNames(), keepAlive);
    if (!loaded.refusal.empty())
    {
        ErrorString(std::string(kAssetBundleFailed) + ": " + loaded.refusal);
        return nullptr;
    }

    // The first member's bundle, else a new empty one
    AssetBundle* bundle = loaded.bundle;
    if (bundle == nullptr)
    {
        bundle = &ProduceForScript<AssetBundle>();
        bundle->Reset();
        bundle->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    bundle->SetStream(keepAlive, loaded.paths);
    stream.SetAssetBundleInstanceID(bundle->GetInstanceID());
    return bundle;
}
// Main thread: the last reference may free the request with the engine objects it made.
void CancelAndReleaseRequest(void* data)
{
    WWW* request = static_cast<WWW*>(data);
    request->Cancel();
    request->Release();
}
} // namespace

KRELO_BINDING void WWW_CUSTOM_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* headers)
{
    InvokeBinding<int>([&] {
        if (self == nullptr)
            RaiseNullException(self);
        std::string const address = MonoStringToCpp(url);
        WWWHeaders map;
        int const count = mono_array_length_safe(headers);
        for (int i = 0; i + 1 < count; i += 2)
            map[UTF8OrEmpty(headers, i)] = UTF8OrEmpty(headers, i + 1);
        char const* post = nullptr;
        int length = -1;
        if (postData != nullptr)
        {
            length = mono_array_length_safe(postData);
            post = length > 0 ? mono_array_addr_with_size(postData, 1, 0) : "";
        }
        // A second construction of the same object lets the first request go
        if (WWW* previous = RequestOf(self); previous != nullptr && WrapperOwnedNatives::Forget(previous))
            CancelAndReleaseRequest(previous);
        WWW* request = WWW::Create(address.c_str(), post, length, map);
        request->Retain();
        // The object's reference, let go at the runtime's shut-down if it was never finalized.
        WrapperOwnedNatives::Own(request, &CancelAndReleaseRequest);
        SetRequest(self, request);
        return 0;
    });
}

// Also run by the finaliser, on the runtime's finaliser thread: there the object only forgets its request,
// whose cancel and release wait for the main thread (at once when called on it, by Dispose).
KRELO_BINDING void WWW_CUSTOM_DestroyWWW(MonoObject* self)
{
    WWW* request = RequestOf(self);
    if (request == nullptr)
        return;
    SetRequest(self, nullptr);
    if (WrapperOwnedNatives::Forget(request))
        GetMainThreadQueue().Post(&CancelAndReleaseRequest, request);
}

KRELO_BINDING MonoString* WWW_Get_Custom_PropUrl(MonoObject* self)
{
    return InvokeBinding<MonoString*>([&] { return MonoStringNew(Guarded(self).GetUrl()); });
}

KRELO_BINDING float WWW_Get_Custom_PropProgress(MonoObject* self)
{
    return InvokeBinding<float>([&] { return Guarded(self).GetProgress(); });
}

KRELO_BINDING float WWW_Get_Custom_PropUploadProgress(MonoObject* self)
{
    return InvokeBinding<float>([&] { return Guarded(self).GetUploadProgress(); });
}

KRELO_BINDING MonoBoolean WWW_Get_Custom_PropIsDone(MonoObject* self)
{
    return InvokeBinding<MonoBoolean>([&] { return MonoBoolean(Guarded(self).IsDone()); });
}

KRELO_BINDING MonoString* WWW_Get_Custom_PropError(MonoObject* self)
{
    WWW* request = RequestOf(self);
    if (request == nullptr)
        return MonoStringNew(kWWWErrCancelled);
    char const* error = request->GetError();
    return error != nullptr ? MonoStringNew(error) : nullptr;
}

KRELO_BINDING int WWW_Get_Custom_PropSize(MonoObject* self)
{
    return InvokeBinding<int>([&] {
        WWW& request = Guarded(self);
        if (!request.HasDownloadedOrMayBlock())
            return 0;
        size_t const size = request.GetSize();
        return size > size_t(INT_MAX) ? INT_MAX : int(size);
    });
}

KRELO_BINDING int WWW_Get_Custom_PropBytesReceived(MonoObject* self)
{
    return InvokeBinding<int>([&] {
        size_t const size = Guarded(self).GetPartialSize();
        return size > size_t(INT_MAX) ? INT_MAX : int(size);
    });
}

KRELO_BINDING MonoString* WWW_Get_Custom_PropData(MonoObject* self)
{
    return InvokeBinding<MonoString*>([&] {
        WWW& request = Guarded(self);
        return request.HasDownloadedOrMayBlock() ? DataAsText(request) : MonoStringNew("");
    });
}

KRELO_BINDING MonoArray* WWW_Get_Custom_PropBytes(MonoObject* self)
{
    return InvokeBinding<MonoArray*>([&] {
        WWW& request = Guarded(self);
        bool const ready = request.HasDownloadedOrMayBlock();
        size_t const size = ready ? request.GetSize() : 0;
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), uintptr_t(size));
        if (array != nullptr && size > 0)
            std::memcpy(mono_array_addr_with_size(array, 1, 0), request.GetData(), size);
        return array;
    });
}

KRELO_BINDING MonoObject* WWW_Get_Custom_PropAudioClip(MonoObject* self)
{
    return InvokeBinding<MonoObject*>([&] {
        WWW& request = Guarded(self);
        AudioClip& clip = ProduceForScript<AudioClip>();
        clip.AttachDownload(&request);
        return ObjectToMonoObjectImpl(&clip);
    });
}

KRELO_BINDING MonoObject* WWW_Get_Custom_PropOggVorbis(MonoObject* self)
{
    return InvokeBinding<MonoObject*>([&]() -> MonoObject* {
        WWW& request = Guarded(self);
        if (!request.HasDownloadedOrMayBlock())
            return nullptr;
        size_t const size = request.GetSize();
        AudioClip& clip = ProduceForScript<AudioClip>();
        clip.SetName(GetLastPathNameComponent(request.GetUrl()));
        // Data the decoder refuses (or too large for a clip) gives no clip.
        if (size > size_t(INT_MAX) || !clip.SetOggVorbis(request.GetData(), static_cast<int>(size)))
        {
            DestroyObject(&clip);
            return nullptr;
        }
        return ObjectToMonoObjectImpl(&clip);
    });
}

KRELO_BINDING MonoObject* WWW_Get_Custom_PropTexture(MonoObject* self)
{
    return InvokeBinding<MonoObject*>([&] {
        WWW& request = Guarded(self);
        bool const ready = request.HasDownloadedOrMayBlock();
        Texture2D* texture = &ProduceForScript<Texture2D>();
        texture->Reset();
        // Without the data the texture keeps the placeholder image
        if (ready)
            LoadMemoryBufferIntoTexture(*texture, request.GetData(), request.GetSize());
        else
            LoadMemoryBufferIntoTexture(*texture, nullptr, 0);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        return ObjectToMonoObjectImpl(texture);
    });
}

KRELO_BINDING void WWW_CUSTOM_LoadImageIntoTexture(MonoObject* self, MonoObject* managedTexture)
{
    InvokeBinding<int>([&] {
        WWW& request = Guarded(self);
        Texture2D& texture = GetReference<Texture2D>(managedTexture);
        if (request.HasDownloadedOrMayBlock())
            LoadMemoryBufferIntoTexture(texture, request.GetData(), request.GetSize());
        return 0;
    });
}

KRELO_BINDING MonoObject* WWW_Get_Custom_PropAssetBundle(MonoObject* self)
{
    return InvokeBinding<MonoObject*>([&]() -> MonoObject* {
        WWW& request = Guarded(self);
        if (!request.HasDownloadedOrMayBlock())
            return nullptr;
        request.BlockUntilDone();
        KreloWebStream* stream = request.GetKreloWebStream();
        if (stream == nullptr || stream->GetCompressedFile() == nullptr)
        {
            ErrorString(kAssetBundleFailed);
            return nullptr;
        }
        // A complete stream makes its bundle once; later calls give that one while it lives
        if (stream->IsComplete() && stream->GetAssetBundleInstanceID() != 0)
        {
            Object* made = Object::IDToPointer(stream->GetAssetBundleInstanceID());
            return made != nullptr && made->IsDerivedFrom(ClassID(AssetBundle)) ? ObjectToMonoObjectImpl(made) : nullptr;
        }
        if (!stream->IsComplete())
        {
            ErrorString(kAssetBundleFailed);
            return nullptr;
        }
        AssetBundle* bundle = OpenStreamBundle(*stream);
        return bundle != nullptr ? ObjectToMonoObjectImpl(bundle) : nullptr;
    });
}

KRELO_BINDING void WWW_CUSTOM_LoadKreloWeb(MonoObject* self)
{
    InvokeBinding<int>([&] {
        WWW& request = Guarded(self);
        if (request.HasDownloadedOrMayBlock())
            LogString(Format("Requested loading krelo web file %s. This will only be loaded in the web player.",
                             URLForLogs(request.GetUrl()).c_str()));
        return 0;
    });
}

KRELO_BINDING MonoObject* WWW_Get_Custom_PropMovie(MonoObject*)
{
    return nullptr;
}

KRELO_BINDING MonoString* WWW_CUSTOM_GetURL(MonoString* url)
{
    std::string const address = MonoStringToCpp(url);
    WWW* request = WWW::Create(address.c_str(), nullptr, -1, WWWHeaders());
    request->Retain();
    MonoString* text = request->HasDownloadedOrMayBlock() ? DataAsText(*request) : MonoStringNew("");
    request->Release();
    return text;
}
