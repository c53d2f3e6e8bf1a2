// Scripts of the download tests: coroutines that wait on a WWW, and probes of the WWW members that
// answer as text.
using System;
using System.Collections;
using System.Reflection;
using System.Text;
using System.Threading;
using KreloEngine;

// A coroutine yields a download and logs what it finds when it resumes.
public class DownloadWaiter : MonoBehaviour
{
    public WWW pending;
    int frame;
    int mainThread;

    void Awake() { mainThread = Thread.CurrentThread.ManagedThreadId; }
    void Update() { frame++; Debug.Log("Update " + frame); }

    IEnumerator Fetch(string url)
    {
        pending = new WWW(url);
        Debug.Log("fetch begin " + pending.isDone);
        yield return pending;
        Debug.Log("fetch resumed frame " + frame + " done " + pending.isDone + " main " +
                  (Thread.CurrentThread.ManagedThreadId == mainThread));
        Debug.Log("fetch error " + (pending.error == null ? "<null>" : pending.error));
        Debug.Log("fetch data " + pending.data + " size " + pending.size + " bytes " + pending.bytes.Length);
    }

    // Started from an enumerator: StopCoroutine by name leaves it.
    public void FetchByEnumerator(string url) { StartCoroutine(Fetch(url)); }

    // Resumes, then yields the finished download once more, which resumes it a frame later.
    IEnumerator FetchTwice(string url)
    {
        pending = new WWW(url);
        yield return pending;
        Debug.Log("first " + pending.data + " " + frame);
        yield return pending;
        Debug.Log("second " + pending.data + " " + frame);
    }

    // A disposed download is a plain yield: resumed next frame.
    IEnumerator YieldDisposed(string url)
    {
        pending = new WWW(url);
        pending.Dispose();
        int before = frame;
        yield return pending;
        Debug.Log("disposed resumed after " + (frame - before) + " frame");
    }

    // Resumed by its download, it stops every coroutine of the behaviour, itself among them, and waits
    // on a new download from a fresh coroutine.
    IEnumerator FetchThenRestart(string url)
    {
        pending = new WWW(url);
        yield return pending;
        StopAllCoroutines();
        StartCoroutine(Fetch(url));
        Debug.Log("restarted");
        yield return null;
        Debug.Log("stopped coroutine went on");
    }

    public string PendingDone() { return pending == null ? "<none>" : pending.isDone.ToString(); }
    public void StopAll() { StopAllCoroutines(); }
    public void StopByName() { StopCoroutine("Fetch"); }
}

// Downloads dropped unfinished, for the collector to finalize on its own thread.
public class DownloadDropper : MonoBehaviour
{
    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
    public void Drop(string url)
    {
        for (int i = 0; i < 40; i++)
            new WWW(url + "?n=" + i);
    }

    public void Collect()
    {
        GC.Collect();
        GC.WaitForPendingFinalizers();
    }
}

// The WWW members, each probe answering as text; failures show as the exception's type and message.
public class DownloadProbe : MonoBehaviour
{
    public WWW www;

    static string Show(string text) { return text == null ? "<null>" : text; }

    static string Try(Func<string> probe)
    {
        try { return probe(); }
        catch (Exception e) { return e.GetType().Name + ": " + e.Message; }
    }

    public void Get(string url) { www = new WWW(url); }

    // "url|name|value|..." : a request with a header table.
    public void GetWithHeaders(string request)
    {
        string[] parts = request.Split('|');
        Hashtable headers = new Hashtable();
        for (int i = 1; i + 1 < parts.Length; i += 2)
            headers[parts[i]] = parts[i + 1];
        www = new WWW(parts[0], null, headers);
    }

    // "url|body|name|value|...": a POST with its body as UTF-8 and a header table (none without pairs).
    public void Post(string request)
    {
        string[] parts = request.Split('|');
        Hashtable headers = null;
        if (parts.Length > 3)
        {
            headers = new Hashtable();
            for (int i = 2; i + 1 < parts.Length; i += 2)
                headers[parts[i]] = parts[i + 1];
        }
        www = new WWW(parts[0], Encoding.UTF8.GetBytes(parts[1]), headers);
    }

    // The raw header array of the internal call, as scripts never build it: "url|h0|h1|...".
    public void PostWithRawHeaders(string request)
    {
        string[] parts = request.Split('|');
        string[] headers = new string[parts.Length - 1];
        Array.Copy(parts, 1, headers, 0, headers.Length);
        www = (WWW)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(WWW));
        MethodInfo init = typeof(WWW).GetMethod("INTERNAL_CALL_InitWWW", BindingFlags.NonPublic | BindingFlags.Static);
        init.Invoke(null, new object[] { www, parts[0], Encoding.UTF8.GetBytes("x"), headers });
    }

    public string IsDone() { return Try(() => www.isDone.ToString()); }
    public string State()
    {
        return Try(() => "done " + www.isDone + " error " + Show(www.error) + " progress " + www.progress +
                         " upload " + www.uploadProgress + " url " + www.url);
    }
    public string Data() { return Try(() => Show(www.data)); }
    public string DataLength() { return Try(() => www.data.Length.ToString()); }
    public string Size() { return Try(() => www.size.ToString()); }
    public string Received() { return Try(() => www.bytesReceived.ToString()); }
    public string Bytes() { return Try(() => BitConverter.ToString(www.bytes)); }
    public string Error() { return Show(www.error); }
    public string Texture()
    {
        return Try(() => {
            Texture2D t = www.texture;
            return t.width + "x" + t.height + " " + t.format + " " + (t != www.texture);
        });
    }
    public string LoadInto(string size)
    {
        return Try(() => {
            Texture2D t = new Texture2D(int.Parse(size), int.Parse(size));
            www.LoadImageIntoTexture(t);
            return t.width + "x" + t.height + " " + t.format;
        });
    }
    public string LoadIntoNull() { return Try(() => { www.LoadImageIntoTexture(null); return "loaded"; }); }
    public string LoadKreloWeb() { return Try(() => { www.LoadKreloWeb(); return "asked"; }); }
    public string Movie() { return Try(() => www.movie == null ? "<null>" : "movie"); }
    public string Bundle()
    {
        return Try(() => {
            AssetBundle bundle = www.assetBundle;
            if (bundle == null)
                return "<null>";
            AssetBundle again = www.assetBundle;
            return bundle.name + " main " + bundle.mainAsset.name + " pin " + bundle.Load("pin").name + " same " +
                   (again == bundle);
        });
    }
    public string Dispose() { return Try(() => { www.Dispose(); www.Dispose(); return "disposed"; }); }
    public string GetURL(string url) { return Show(WWW.GetURL(url)); }
    public string Escape(string text) { return Show(WWW.EscapeURL(text == "<null>" ? null : text)); }
    public string EscapeLatin1(string text) { return Show(WWW.EscapeURL(text, Encoding.GetEncoding("iso-8859-1"))); }
}

// In the player: a download from the field's URL, a file of the data folder and a file outside it,
// each waited on in turn; Update sleeps while they run so that real time passes between frames.
public class PlayerDownload : MonoBehaviour
{
    public string url;
    bool pending = true;

    static string Show(string text) { return text == null ? "<null>" : text; }

    void Start() { StartCoroutine(Fetch()); }
    void Update()
    {
        if (pending)
            Thread.Sleep(2);
    }

    IEnumerator Fetch()
    {
        WWW remote = new WWW(url);
        yield return remote;
        Debug.Log("player remote: " + Show(remote.error) + " " + remote.data);
        WWW local = new WWW("file://" + Application.dataPath + "/mainData");
        yield return local;
        Debug.Log("player local: " + Show(local.error) + " " + (local.bytes.Length > 0));
        WWW outside = new WWW("file:///etc/passwd");
        yield return outside;
        Debug.Log("player outside: " + Show(outside.error) + " " + outside.bytes.Length);
        pending = false;
    }
}
