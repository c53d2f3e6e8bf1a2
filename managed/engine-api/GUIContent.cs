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
        // Shared arrays of temporaries by length for the control arrays (toolbars and grids), valid
        // until the next such call; a long array is made for its call.
        private static readonly GUIContent[][] s_Arrays = new GUIContent[17][];

        private static GUIContent[] TempArray(int length)
        {
            GUIContent[] contents = length < s_Arrays.Length ? s_Arrays[length] : null;
            if (contents == null)
            {
                contents = new GUIContent[length];
                for (int i = 0; i < length; ++i)
                    contents[i] = new GUIContent();
                if (length < s_Arrays.Length)
                    s_Arrays[length] = contents;
            }
            return contents;
        }

        internal static GUIContent[] Temp(string[] texts)
        {
            GUIContent[] contents = TempArray(texts.Length);
            for (int i = 0; i < texts.Length; ++i)
                contents[i].Set(texts[i], null);
            return contents;
        }
        internal static GUIContent[] Temp(Texture[] images)
        {
            GUIContent[] contents = TempArray(images.Length);
            for (int i = 0; i < images.Length; ++i)
                contents[i].Set("", images[i]);
            return contents;
        }

        private void Set(string text, Texture image)
        {
            m_Text = text;
            m_Image = image;
            m_Tooltip = "";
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
