// What an immediate-mode control shows (a text, an image, a tooltip), the shared temporaries that let
// plain texts and images reach the controls without allocating, and the layout options.
namespace KreloEngine
{
    public class GUIContent
    {
        private string m_Text = "";
        private Texture m_Image;
        private string m_Tooltip = "";

        public static GUIContent none = new GUIContent("");
        private static readonly GUIContent s_Text = new GUIContent();
        private static readonly GUIContent s_Image = new GUIContent();
        private static readonly GUIContent s_TextImage = new GUIContent();

        public GUIContent() { }
        public GUIContent(string text) { m_Text = text; }
        public GUIContent(Texture image) { m_Image = image; }

        public string text { get { return m_Text; } set { m_Text = value; } }
        public Texture image { get { return m_Image; } set { m_Image = value; } }
        public string tooltip { get { return m_Tooltip; } set { m_Tooltip = value; } }

        // The shared temporaries: valid until the next control call.
        internal static GUIContent Temp(string text) { s_Text.m_Text = text; return s_Text; }
        internal static GUIContent Temp(Texture image) { s_Image.m_Image = image; return s_Image; }
        internal static GUIContent Temp(string text, Texture image)
        {
            s_TextImage.m_Text = text;
            s_TextImage.m_Image = image;
            return s_TextImage;
        }
        internal static GUIContent[] Temp(string[] texts)
        {
            GUIContent[] contents = new GUIContent[texts.Length];
            for (int i = 0; i < texts.Length; ++i)
                contents[i] = new GUIContent(texts[i]);
            return contents;
        }
        internal static GUIContent[] Temp(Texture[] images)
        {
            GUIContent[] contents = new GUIContent[images.Length];
            for (int i = 0; i < images.Length; ++i)
                contents[i] = new GUIContent(images[i]);
            return contents;
        }

        public override int GetHashCode()
        {
            return string.IsNullOrEmpty(m_Text) ? 0 : m_Text.GetHashCode() * 37;
        }
    }

    // One option of automatic layout: a kind and its boxed value.
    public sealed class GUILayoutOption
    {
        internal enum Type { fixedWidth = 0, fixedHeight = 1, minWidth = 2, maxWidth = 3, minHeight = 4, maxHeight = 5, stretchWidth = 6, stretchHeight = 7, spacing = 13 }
        internal object value;
        internal Type type;
        internal GUILayoutOption(Type type, object value)
        {
            this.value = value;
            this.type = type;
        }
    }

    // The fixed-size options.
    public sealed class GUILayoutSize
    {
        public static GUILayoutOption Width(float width) { return new GUILayoutOption(GUILayoutOption.Type.fixedWidth, width); }
        public static GUILayoutOption Height(float height) { return new GUILayoutOption(GUILayoutOption.Type.fixedHeight, height); }
    }
}
