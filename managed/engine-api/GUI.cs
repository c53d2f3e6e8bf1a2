// The immediate-mode GUI's state (skin, tints, enabled and changed flags, tooltips, depth, matrix) and
// its controls: labels, textures, boxes, buttons, repeat buttons, toggles, toolbars and selection
// grids, sliders and scrollbars, groups and scroll views. Every control checks the pass, takes a
// control ID, reacts to the event as its ID sees it and draws only on Repaint.
//
// Sections (each marked "[SECTION] name" below):
//   State: skin, tints, flags, tooltips, depth, matrix
//   Labels, textures and boxes
//   Buttons, repeat buttons and toggles
//   Toolbars and selection grids
//   Sliders and scrollbars
//   Groups and scroll views
//   Text fields
//   Control names and focus
#pragma warning disable 649
using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public enum ScaleMode { StretchToFill = 0, ScaleAndCrop = 1, ScaleToFit = 2 }

    public partial class GUI
    {
        // [SECTION] State: skin, tints, flags, tooltips, depth, matrix

        private static GUISkin s_Skin;
        internal delegate void SkinChangedDelegate();
        internal static SkinChangedDelegate s_SkinChanged;
        private static bool s_Changed;
        private static Color s_Color = new Color(1, 1, 1, 1);
        private static Color s_BackgroundColor = new Color(1, 1, 1, 1);
        private static Color s_ContentColor = new Color(1, 1, 1, 1);
        private static bool s_Enabled = true;
        internal static string s_MouseTooltip = "";
        internal static string s_KeyboardTooltip = "";
        private static Material s_BlendMaterial;
        private static Material s_OpaqueMaterial;

        internal static readonly int s_BoxHint = "Box".GetHashCode();
        internal static readonly int s_ButtonHint = "Button".GetHashCode();
        internal static readonly int s_RepeatButtonHint = "repeatButton".GetHashCode();
        internal static readonly int s_ToggleHint = "Toggle".GetHashCode();
        internal static readonly int s_ButtonGridHint = "ButtonGrid".GetHashCode();
        internal static readonly int s_SliderHint = "Slider".GetHashCode();
        internal static readonly int s_BeginGroupHint = "BeginGroup".GetHashCode();
        internal static readonly int s_ScrollviewHint = "scrollView".GetHashCode();
        internal static float scrollStepSize = 10.0f;

        private static Stack s_ScrollViewStates = new Stack();


        // Suffixes of the parts of compound controls, found by the main style's name
        private const string kFirstSuffix = "left";
        private const string kMiddleSuffix = "mid";
        private const string kLastSuffix = "right";
        private const string kThumbSuffix = "thumb";
        private const string kLeftButtonSuffix = "leftbutton";
        private const string kRightButtonSuffix = "rightbutton";
        private const string kUpButtonSuffix = "upbutton";
        private const string kDownButtonSuffix = "downbutton";

        // The DrawTexture materials take the colour from the vertices, so both bind the vertex colour and
        // texture coordinates the texture drawing writes.
        private const string kTextureChannels = "BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"TexCoord\", texcoord } ";
        private const string kBlendShader = "Shader \"Hidden/GUITextureBlend\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } " +
            "SubShader { Tags { \"ForceSupported\" = \"True\" } Lighting Off Blend SrcAlpha OneMinusSrcAlpha Cull Off ZWrite Off ZTest Always " +
            kTextureChannels + "Pass { SetTexture [_MainTex] { combine texture * primary } } } }";
        private const string kOpaqueShader = "Shader \"Hidden/GUITextureOpaque\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } " +
            "SubShader { Tags { \"ForceSupported\" = \"True\" } Lighting Off Cull Off ZWrite Off ZTest Always " +
            kTextureChannels + "Pass { SetTexture [_MainTex] { combine texture * primary } } } }";

        // The skin whose styles the controls use; null selects the built-in skin.
        public static GUISkin skin
        {
            get { GUIUtility.CheckOnGUI(); return s_Skin; }
            set
            {
                GUIUtility.CheckOnGUI();
                // A live skin is asked after once.
                bool live = value;
                if (!live)
                {
                    value = GUIUtility.GetDefaultSkin();
                    live = value != null;
                }
                s_Skin = value;
                if (live)
                    value.MakeCurrent();
                if (s_SkinChanged != null)
                    s_SkinChanged();
            }
        }

        public static Color color { get { return s_Color; } set { s_Color = value; UpdateColors(); } }
        public static Color backgroundColor { get { return s_BackgroundColor; } set { s_BackgroundColor = value; UpdateColors(); } }
        public static Color contentColor { get { return s_ContentColor; } set { s_ContentColor = value; UpdateColors(); } }
        public static bool changed { get { return s_Changed; } set { s_Changed = value; } }
        public static bool enabled { get { return s_Enabled; } set { s_Enabled = value; INTERNAL_CALL_Internal_SetEnabled(value); } }
        public static string tooltip { get { return s_MouseTooltip != "" ? s_MouseTooltip : s_KeyboardTooltip; } }

        // The depth of the script whose GUI code runs: smaller is in front.
        public static extern int depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { Event evt = Event.current; GUIClip.SetMatrix(evt, evt.type, value); }
        }

        private static void UpdateColors() { INTERNAL_CALL_Internal_UpdateColors(ref s_Color, ref s_BackgroundColor, ref s_ContentColor); }

        // The state every pass starts from.
        internal static void ResetGUIState()
        {
            s_Color = new Color(1, 1, 1, 1);
            s_BackgroundColor = new Color(1, 1, 1, 1);
            s_ContentColor = new Color(1, 1, 1, 1);
            enabled = true;
            s_MouseTooltip = "";
            s_KeyboardTooltip = "";
            UpdateColors();
        }

        // A press inside the control takes the hot control and uses the event.
        internal static bool TakeHotControl(Rect position, int id, Event evt)
        {
            if (!position.Contains(evt.mousePosition))
                return false;
            GUIUtility.hotControl = id;
            evt.Use();
            return true;
        }

        // The release of the hot control gives it up and uses the event.
        internal static bool ReleaseHotControl(int id, Event evt)
        {
            if (GUIUtility.hotControl != id)
                return false;
            GUIUtility.hotControl = 0;
            evt.Use();
            return true;
        }

        // [SECTION] Labels, textures and boxes

        // Labels.
        public static void Label(Rect position, string text) { Label(position, GUIContent.Temp(text), s_Skin.label); }
        public static void Label(Rect position, Texture image) { Label(position, GUIContent.Temp(image), s_Skin.label); }
        public static void Label(Rect position, GUIContent content) { Label(position, content, s_Skin.label); }
        public static void Label(Rect position, string text, GUIStyle style) { Label(position, GUIContent.Temp(text), style); }
        public static void Label(Rect position, Texture image, GUIStyle style) { Label(position, GUIContent.Temp(image), style); }
        public static void Label(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, false, false, false, false);
        }

        // Textures.
        public static void DrawTexture(Rect position, Texture image) { DrawTexture(position, image, ScaleMode.StretchToFill); }
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode) { DrawTexture(position, image, scaleMode, true); }
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend) { DrawTexture(position, image, scaleMode, alphaBlend, 0); }
        public static void DrawTexture(Rect position, Texture image, ScaleMode scaleMode, bool alphaBlend, float imageAspect)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            if (imageAspect == 0)
                imageAspect = (float)image.width / (float)image.height;
            Material material = alphaBlend ? BlendMaterial() : OpaqueMaterial();
            float destAspect = position.width / position.height;
            Rect screen = position;
            Rect source = new Rect(0, 0, 1, 1);
            switch (scaleMode)
            {
                case ScaleMode.StretchToFill:
                    break;
                case ScaleMode.ScaleAndCrop:
                    if (destAspect > imageAspect)
                    {
                        float r = imageAspect / destAspect;
                        source = new Rect(0, (1 - r) * 0.5f, 1, r);
                    }
                    else
                    {
                        float r = destAspect / imageAspect;
                        source = new Rect(0.5f - r * 0.5f, 0, r, 1);
                    }
                    break;
                case ScaleMode.ScaleToFit:
                    if (destAspect > imageAspect)
                    {
                        float r = imageAspect / destAspect;
                        screen = new Rect(position.xMin + position.width * (1 - r) * 0.5f, position.yMin, r * position.width, position.height);
                    }
                    else
                    {
                        float r = destAspect / imageAspect;
                        screen = new Rect(position.xMin, position.yMin + position.height * (1 - r) * 0.5f, position.width, r * position.height);
                    }
                    break;
                default:
                    return;
            }
            Graphics.DrawTexture(screen, image, source, 0, 0, 0, 0, color, material);
        }

        private static Material MakeMaterial(string shader)
        {
            Material material = new Material(shader);
            material.hideFlags = 13;
            material.shader.hideFlags = 13;
            return material;
        }
        private static Material BlendMaterial() { if (!s_BlendMaterial) s_BlendMaterial = MakeMaterial(kBlendShader); return s_BlendMaterial; }
        private static Material OpaqueMaterial() { if (!s_OpaqueMaterial) s_OpaqueMaterial = MakeMaterial(kOpaqueShader); return s_OpaqueMaterial; }

        // Boxes.
        public static void Box(Rect position, string text) { Box(position, GUIContent.Temp(text), s_Skin.box); }
        public static void Box(Rect position, Texture image) { Box(position, GUIContent.Temp(image), s_Skin.box); }
        public static void Box(Rect position, GUIContent content) { Box(position, content, s_Skin.box); }
        public static void Box(Rect position, string text, GUIStyle style) { Box(position, GUIContent.Temp(text), style); }
        public static void Box(Rect position, Texture image, GUIStyle style) { Box(position, GUIContent.Temp(image), style); }
        public static void Box(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BoxHint, FocusType.Passive);
            if (Event.current.type == EventType.Repaint)
                style.Draw(position, content, id);
        }

        // [SECTION] Buttons, repeat buttons and toggles

        // Buttons: true in the event in which a press and release inside end.
        public static bool Button(Rect position, string text) { return Button(position, GUIContent.Temp(text), s_Skin.button); }
        public static bool Button(Rect position, Texture image) { return Button(position, GUIContent.Temp(image), s_Skin.button); }
        public static bool Button(Rect position, GUIContent content) { return Button(position, content, s_Skin.button); }
        public static bool Button(Rect position, string text, GUIStyle style) { return Button(position, GUIContent.Temp(text), style); }
        public static bool Button(Rect position, Texture image, GUIStyle style) { return Button(position, GUIContent.Temp(image), style); }
        public static bool Button(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            return ButtonCore(position, content, style, GUIUtility.GetControlID(s_ButtonHint, FocusType.Native), false);
        }

        // Both kinds of button: a release inside the pressed button is a click; a repeat button also
        // reports every repaint while held with the mouse inside, and leaves drags unused.
        private static bool ButtonCore(Rect position, GUIContent content, GUIStyle style, int id, bool repeat)
        {
            Event evt = Event.current;
            switch (evt.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    TakeHotControl(position, id, evt);
                    return false;
                case EventType.MouseUp:
                    return ReleaseHotControl(id, evt) && position.Contains(evt.mousePosition);
                case EventType.MouseDrag:
                    if (!repeat && GUIUtility.hotControl == id)
                        evt.Use();
                    return false;
                case EventType.Repaint:
                    style.Draw(position, content, id);
                    return repeat && id == GUIUtility.hotControl && position.Contains(evt.mousePosition);
                default:
                    return false;
            }
        }

        // Repeat buttons: true on every repaint while held with the mouse inside, and on the release inside.
        public static bool RepeatButton(Rect position, string text) { return DoRepeatButton(position, GUIContent.Temp(text), s_Skin.button, FocusType.Native); }
        public static bool RepeatButton(Rect position, Texture image) { return DoRepeatButton(position, GUIContent.Temp(image), s_Skin.button, FocusType.Native); }
        public static bool RepeatButton(Rect position, GUIContent content) { return DoRepeatButton(position, content, s_Skin.button, FocusType.Native); }
        public static bool RepeatButton(Rect position, string text, GUIStyle style) { return DoRepeatButton(position, GUIContent.Temp(text), style, FocusType.Native); }
        public static bool RepeatButton(Rect position, Texture image, GUIStyle style) { return DoRepeatButton(position, GUIContent.Temp(image), style, FocusType.Native); }
        public static bool RepeatButton(Rect position, GUIContent content, GUIStyle style) { return DoRepeatButton(position, content, style, FocusType.Native); }
        internal static bool DoRepeatButton(Rect position, GUIContent content, GUIStyle style, FocusType focusType)
        {
            GUIUtility.CheckOnGUI();
            return ButtonCore(position, content, style, GUIUtility.GetControlID(s_RepeatButtonHint, focusType), true);
        }

        // Toggles: the value flips on a release inside.
        public static bool Toggle(Rect position, bool value, string text) { return Toggle(position, value, GUIContent.Temp(text), s_Skin.toggle); }
        public static bool Toggle(Rect position, bool value, Texture image) { return Toggle(position, value, GUIContent.Temp(image), s_Skin.toggle); }
        public static bool Toggle(Rect position, bool value, GUIContent content) { return Toggle(position, value, content, s_Skin.toggle); }
        public static bool Toggle(Rect position, bool value, string text, GUIStyle style) { return Toggle(position, value, GUIContent.Temp(text), style); }
        public static bool Toggle(Rect position, bool value, Texture image, GUIStyle style) { return Toggle(position, value, GUIContent.Temp(image), style); }
        public static bool Toggle(Rect position, bool value, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_ToggleHint, FocusType.Native);
            Event evt = Event.current;
            switch (evt.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    TakeHotControl(position, id, evt);
                    break;
                case EventType.MouseUp:
                    if (ReleaseHotControl(id, evt) && position.Contains(evt.mousePosition))
                    {
                        s_Changed = true;
                        return !value;
                    }
                    break;
                case EventType.Repaint:
                    style.Draw(position, content, id, value);
                    break;
            }
            return value;
        }

        // [SECTION] Toolbars and selection grids

        // Toolbars: one row of buttons, one of them selected.
        public static int Toolbar(Rect position, int selected, string[] texts) { return Toolbar(position, selected, GUIContent.Temp(texts), s_Skin.button); }
        public static int Toolbar(Rect position, int selected, Texture[] images) { return Toolbar(position, selected, GUIContent.Temp(images), s_Skin.button); }
        public static int Toolbar(Rect position, int selected, GUIContent[] content) { return Toolbar(position, selected, content, s_Skin.button); }
        public static int Toolbar(Rect position, int selected, string[] texts, GUIStyle style) { return Toolbar(position, selected, GUIContent.Temp(texts), style); }
        public static int Toolbar(Rect position, int selected, Texture[] images, GUIStyle style) { return Toolbar(position, selected, GUIContent.Temp(images), style); }
        public static int Toolbar(Rect position, int selected, GUIContent[] contents, GUIStyle style)
        {
            GUIStyle first, middle, last;
            FindGridStyles(ref style, out first, out middle, out last);
            return ButtonGridCore(position, selected, contents, contents.Length, style, first, middle, last);
        }

        // Selection grids: buttons in rows of xCount.
        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount) { return SelectionGrid(position, selected, GUIContent.Temp(texts), xCount, null); }
        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount) { return SelectionGrid(position, selected, GUIContent.Temp(images), xCount, null); }
        public static int SelectionGrid(Rect position, int selected, GUIContent[] content, int xCount) { return SelectionGrid(position, selected, content, xCount, null); }
        public static int SelectionGrid(Rect position, int selected, string[] texts, int xCount, GUIStyle style) { return SelectionGrid(position, selected, GUIContent.Temp(texts), xCount, style); }
        public static int SelectionGrid(Rect position, int selected, Texture[] images, int xCount, GUIStyle style) { return SelectionGrid(position, selected, GUIContent.Temp(images), xCount, style); }
        public static int SelectionGrid(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style)
        {
            if (style == null)
                style = s_Skin.button;
            return ButtonGridCore(position, selected, contents, xCount, style, style, style, style);
        }

        internal static void FindGridStyles(ref GUIStyle style, out GUIStyle first, out GUIStyle middle, out GUIStyle last)
        {
            if (style == null)
                style = s_Skin.button;
            string name = style.name;
            middle = (name != null ? s_Skin.FindStyle(name + kMiddleSuffix) : null) ?? style;
            first = (name != null ? s_Skin.FindStyle(name + kFirstSuffix) : null) ?? middle;
            last = (name != null ? s_Skin.FindStyle(name + kLastSuffix) : null) ?? middle;
        }

        internal static int CalcRowSpacing(int xCount, GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            if (xCount < 2)
                return 0;
            if (xCount == 2)
                return Math.Max(first.margin.right, last.margin.left);
            return Math.Max(first.margin.right, middle.margin.left) + Math.Max(middle.margin.right, last.margin.left) +
                   Math.Max(middle.margin.left, middle.margin.right) * (xCount - 3);
        }

        internal static int ButtonGridCore(Rect position, int selected, GUIContent[] contents, int xCount, GUIStyle style, GUIStyle first,
                                           GUIStyle middle, GUIStyle last)
        {
            GUIUtility.CheckOnGUI();
            int count = contents.Length;
            if (count == 0)
                return selected;
            int id = GUIUtility.GetControlID(s_ButtonGridHint, FocusType.Native);
            int rows = count / xCount;
            if (count % xCount != 0)
                rows++;
            float horizontalSpacing = CalcRowSpacing(xCount, first, middle, last);
            float verticalSpacing = Math.Max(style.margin.top, style.margin.bottom) * (rows - 1);
            float cellWidth = (position.width - horizontalSpacing) / xCount;
            float cellHeight = (position.height - verticalSpacing) / rows;
            if (style.fixedWidth != 0)
                cellWidth = style.fixedWidth;
            if (style.fixedHeight != 0)
                cellHeight = style.fixedHeight;
            Event evt = Event.current;
            switch (evt.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(evt.mousePosition))
                    {
                        Rect[] rects = CalcCellRects(position, count, xCount, cellWidth, cellHeight, style, first, middle, last, false);
                        if (CellUnderMouse(rects, evt.mousePosition, true) != -1)
                        {
                            GUIUtility.hotControl = id;
                            evt.Use();
                        }
                    }
                    return selected;
                case EventType.MouseUp:
                    if (GUIUtility.hotControl != id)
                        return selected;
                    {
                        GUIUtility.hotControl = 0;
                        evt.Use();
                        Rect[] rects = CalcCellRects(position, count, xCount, cellWidth, cellHeight, style, first, middle, last, false);
                        int result = CellUnderMouse(rects, evt.mousePosition, true);
                        s_Changed = true;
                        return result;
                    }
                case EventType.Repaint:
                    {
                        GUIClip.Push(evt, evt.type, position, Vector2.zero, Vector2.zero, false);
                        Rect local = new Rect(0, 0, position.width, position.height);
                        Rect[] rects = CalcCellRects(local, count, xCount, cellWidth, cellHeight, style, first, middle, last, false);
                        int hot = GUIUtility.hotControl;
                        int hovered = hot == id ? CellUnderMouse(rects, evt.mousePosition, true) : -1;
                        Vector2 mouse = evt.mousePosition;
                        GUIUtility.mouseUsed = GUIUtility.mouseUsed || local.Contains(mouse);
                        bool hoverAllowed = (GUIClip.enabled || hot == id) && (hot == id || hot == 0);
                        bool isActive = hot == id && s_Enabled;
                        for (int i = 0; i < count; ++i)
                        {
                            if (i == selected)
                                continue;
                            CellStyle(i, count, style, first, middle, last).Draw(rects[i], contents[i], i == hovered && hoverAllowed, isActive, false, false);
                        }
                        if (selected >= 0 && selected < count)
                            CellStyle(selected, count, style, first, middle, last).Draw(rects[selected], contents[selected],
                                                                                         selected == hovered && hot == id, hot == id, true, false);
                        GUIClip.Pop(evt, evt.type);
                        return selected;
                    }
                default:
                    return selected;
            }
        }

        private static GUIStyle CellStyle(int index, int count, GUIStyle style, GUIStyle first, GUIStyle middle, GUIStyle last)
        {
            if (count == 1)
                return style;
            if (index == 0)
                return first;
            return index == count - 1 ? last : middle;
        }

        // Shared cell rectangles by count, valid until the next grid's call; a long grid's are made for it.
        private static readonly Rect[][] s_CellRects = new Rect[33][];

        private static Rect[] CellRectArray(int count)
        {
            if (count >= s_CellRects.Length)
                return new Rect[count];
            return s_CellRects[count] ?? (s_CellRects[count] = new Rect[count]);
        }

        internal static Rect[] CalcCellRects(Rect area, int count, int xCount, float cellWidth, float cellHeight, GUIStyle style, GUIStyle first,
                                             GUIStyle middle, GUIStyle last, bool addMargins)
        {
            Rect[] rects = CellRectArray(count);
            float x = area.xMin, y = area.yMin;
            int column = 0;
            GUIStyle current = count > 1 ? first : style;
            for (int i = 0; i < count; ++i)
            {
                Rect rect = new Rect(x, y, cellWidth, cellHeight);
                if (addMargins)
                    rect = current.margin.Add(rect);
                float snappedX = Mathf.Round(rect.x);
                rect.width = Mathf.Round(rect.xMax) - snappedX;
                rect.x = snappedX;
                rects[i] = rect;
                GUIStyle next = i == count - 2 ? last : middle;
                x += cellWidth + Math.Max(current.margin.right, next.margin.left);
                current = next;
                column++;
                if (column >= xCount)
                {
                    column = 0;
                    y += cellHeight + Math.Max(style.margin.top, style.margin.bottom);
                    x = area.xMin;
                }
            }
            return rects;
        }

        internal static int CellUnderMouse(Rect[] rects, Vector2 mouse, bool nearestAllowed)
        {
            for (int i = 0; i < rects.Length; ++i)
                if (rects[i].Contains(mouse))
                    return i;
            if (!nearestAllowed)
                return -1;
            float best = 10000000.0f;
            int result = -1;
            for (int i = 0; i < rects.Length; ++i)
            {
                Rect r = rects[i];
                Vector2 closest = new Vector2(Mathf.Clamp(mouse.x, r.xMin, r.xMax), Mathf.Clamp(mouse.y, r.yMin, r.yMax));
                float distance = (mouse - closest).sqrMagnitude;
                if (distance < best)
                {
                    best = distance;
                    result = i;
                }
            }
            return result;
        }

        // [SECTION] Sliders and scrollbars

        // Sliders.
        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue)
        {
            return Slider(position, value, 0, leftValue, rightValue, s_Skin.horizontalSlider, s_Skin.horizontalSliderThumb, true, FocusType.Native);
        }
        public static float HorizontalSlider(Rect position, float value, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb)
        {
            return Slider(position, value, 0, leftValue, rightValue, slider, thumb, true, FocusType.Native);
        }
        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue)
        {
            return Slider(position, value, 0, topValue, bottomValue, s_Skin.verticalSlider, s_Skin.verticalSliderThumb, false, FocusType.Native);
        }
        public static float VerticalSlider(Rect position, float value, float topValue, float bottomValue, GUIStyle slider, GUIStyle thumb)
        {
            return Slider(position, value, 0, topValue, bottomValue, slider, thumb, false, FocusType.Native);
        }

        // The drag state of one slider, kept under its control ID.
        internal sealed class SliderState
        {
            public float dragStartPos;
            public float dragStartValue;
            public bool isDragging;
        }

        private const float kHorizontalThumbSpan = 12;

        internal static float Slider(Rect position, float value, float size, float start, float end, GUIStyle slider, GUIStyle thumb, bool horiz,
                                     FocusType focus)
        {
            GUIUtility.CheckOnGUI();
            float lo = Math.Min(start, end), hi = Math.Max(start, end);
            value = Mathf.Clamp(value, lo, hi - size);
            float direction = start <= end ? 1 : -1;
            int id = GUIUtility.GetControlID(s_SliderHint, focus);
            SliderState state = (SliderState)GUIUtility.GetStateObject(typeof(SliderState), id);
            if (slider == null || thumb == null)
                return value;
            RectOffset padding = slider.padding;
            float range = end - start;
            Event evt = Event.current;
            float span, pixelsPerUnit, mouseOffset;
            Rect thumbRect;
            if (horiz)
            {
                span = kHorizontalThumbSpan;
                pixelsPerUnit = (position.width - padding.left - padding.right - span) / range;
                float height = position.height - padding.top - padding.bottom;
                thumbRect = start <= end
                    ? new Rect((value - start) * pixelsPerUnit + position.x + padding.left, position.y + padding.top, size * pixelsPerUnit + span, height)
                    : new Rect((value + size - start) * pixelsPerUnit + position.x + padding.left, position.y + padding.top, size * -pixelsPerUnit + span, height);
                mouseOffset = evt.mousePosition.x - position.x;
            }
            else
            {
                span = thumb.fixedHeight != 0 ? thumb.fixedHeight : thumb.padding.vertical;
                pixelsPerUnit = (position.height - padding.top - padding.bottom - span) / range;
                float width = position.width - padding.left - padding.right;
                thumbRect = start <= end
                    ? new Rect(position.x + padding.left, (value - start) * pixelsPerUnit + position.y + padding.top, width, size * pixelsPerUnit + span)
                    : new Rect(position.x + padding.left, (value + size - start) * pixelsPerUnit + position.y + padding.top, width, size * -pixelsPerUnit + span);
                mouseOffset = evt.mousePosition.y - position.y;
            }
            switch (evt.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (!position.Contains(evt.mousePosition) || lo - hi == 0)
                        return value;
                    if (thumbRect.Contains(evt.mousePosition))
                    {
                        state.dragStartPos = mouseOffset;
                        state.dragStartValue = value;
                        state.isDragging = true;
                        GUIUtility.hotControl = id;
                        evt.Use();
                        return value;
                    }
                    if (size != 0)
                    {
                        float thumbEnd = horiz ? thumbRect.xMax - position.x : thumbRect.yMax - position.y;
                        if (mouseOffset <= thumbEnd)
                            value -= size * direction * 0.9f;
                        else
                            value += size * direction * 0.9f;
                        state.isDragging = false;
                    }
                    else
                    {
                        float screenSpan = horiz ? thumbRect.width : thumbRect.height;
                        float jumped = (mouseOffset - screenSpan / 2) / pixelsPerUnit + start - size / 2;
                        state.dragStartPos = mouseOffset;
                        state.dragStartValue = jumped;
                        state.isDragging = true;
                        value = jumped;
                        s_Changed = true;
                    }
                    GUIUtility.hotControl = id;
                    value = Mathf.Clamp(value, lo, hi - size);
                    evt.Use();
                    return value;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl != id || !state.isDragging)
                        return value;
                    value = Mathf.Clamp(state.dragStartValue + (mouseOffset - state.dragStartPos) / pixelsPerUnit, lo, hi - size);
                    s_Changed = true;
                    evt.Use();
                    return value;
                case EventType.MouseUp:
                    ReleaseHotControl(id, evt);
                    return value;
                case EventType.Repaint:
                    slider.Draw(position, GUIContent.none, id);
                    thumb.Draw(thumbRect, GUIContent.none, id);
                    return value;
                default:
                    return value;
            }
        }

        // Scrollbars: a slider between two repeat buttons that step the value.
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue)
        {
            return Scroller(position, value, size, leftValue, rightValue, s_Skin.horizontalScrollbar, s_Skin.horizontalScrollbarThumb,
                            s_Skin.horizontalScrollbarLeftButton, s_Skin.horizontalScrollbarRightButton, true);
        }
        public static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle style)
        {
            return Scroller(position, value, size, leftValue, rightValue, style, s_Skin.GetStyle(style.name + kThumbSuffix),
                            s_Skin.GetStyle(style.name + kLeftButtonSuffix), s_Skin.GetStyle(style.name + kRightButtonSuffix), true);
        }
        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue)
        {
            return Scroller(position, value, size, topValue, bottomValue, s_Skin.verticalScrollbar, s_Skin.verticalScrollbarThumb,
                            s_Skin.verticalScrollbarUpButton, s_Skin.verticalScrollbarDownButton, false);
        }
        public static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue, GUIStyle style)
        {
            return Scroller(position, value, size, topValue, bottomValue, style, s_Skin.GetStyle(style.name + kThumbSuffix),
                            s_Skin.GetStyle(style.name + kUpButtonSuffix), s_Skin.GetStyle(style.name + kDownButtonSuffix), false);
        }

        internal static float Scroller(Rect position, float value, float size, float leftValue, float rightValue, GUIStyle slider, GUIStyle thumb,
                                       GUIStyle leftButton, GUIStyle rightButton, bool horiz)
        {
            GUIUtility.CheckOnGUI();
            Rect track, first, second;
            if (horiz)
            {
                track = new Rect(position.x + leftButton.fixedWidth, position.y, position.width - leftButton.fixedWidth - rightButton.fixedWidth, position.height);
                first = new Rect(position.x, position.y, leftButton.fixedWidth, position.height);
                second = new Rect(position.xMax - rightButton.fixedWidth, position.y, rightButton.fixedWidth, position.height);
            }
            else
            {
                track = new Rect(position.x, position.y + leftButton.fixedHeight, position.width, position.height - leftButton.fixedHeight - rightButton.fixedHeight);
                first = new Rect(position.x, position.y, position.width, leftButton.fixedHeight);
                second = new Rect(position.x, position.yMax - rightButton.fixedHeight, position.width, rightButton.fixedHeight);
            }
            value = Slider(track, value, size, leftValue, rightValue, slider, thumb, horiz, FocusType.Passive);
            float step = leftValue < rightValue ? 1 : -1;
            if (DoRepeatButton(first, GUIContent.none, leftButton, FocusType.Passive))
            {
                value -= scrollStepSize * step;
                s_Changed = true;
            }
            if (DoRepeatButton(second, GUIContent.none, rightButton, FocusType.Passive))
            {
                value += scrollStepSize * step;
                s_Changed = true;
            }
            return leftValue < rightValue ? Mathf.Clamp(value, leftValue, rightValue - size) : Mathf.Clamp(value, rightValue, leftValue - size);
        }

        // [SECTION] Groups and scroll views

        // Groups: a clipped area whose corner is the origin of the controls inside.
        public static void BeginGroup(Rect position) { BeginGroup(position, GUIContent.none, GUIStyle.none); }
        public static void BeginGroup(Rect position, string text) { BeginGroup(position, GUIContent.Temp(text), GUIStyle.none); }
        public static void BeginGroup(Rect position, Texture image) { BeginGroup(position, GUIContent.Temp(image), GUIStyle.none); }
        public static void BeginGroup(Rect position, GUIContent content) { BeginGroup(position, content, GUIStyle.none); }
        public static void BeginGroup(Rect position, GUIStyle style) { BeginGroup(position, GUIContent.none, style); }
        public static void BeginGroup(Rect position, string text, GUIStyle style) { BeginGroup(position, GUIContent.Temp(text), style); }
        public static void BeginGroup(Rect position, Texture image, GUIStyle style) { BeginGroup(position, GUIContent.Temp(image), style); }
        public static void BeginGroup(Rect position, GUIContent content, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_BeginGroupHint, FocusType.Passive);
            Event evt = Event.current;
            if (content != GUIContent.none || style != GUIStyle.none)
            {
                if (evt.type == EventType.Repaint)
                    style.Draw(position, content, id);
                else if (position.Contains(evt.mousePosition))
                    GUIUtility.mouseUsed = true;
            }
            GUIClip.Push(position);
        }

        public static void EndGroup()
        {
            Event evt = Event.current;
            GUIClip.Pop(evt, evt.type);
        }

        // Scroll views: a larger view rectangle seen through the position, with scrollbars as needed.
        internal sealed class ScrollViewState
        {
            public Rect position;
            public Rect visibleRect;
            public Vector2 scrollPosition;
            public bool apply;
            public bool hasScrollTo;
            public Rect scrollTo;
        }

        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, s_Skin.horizontalScrollbar, s_Skin.verticalScrollbar, s_Skin.scrollView);
        }
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, s_Skin.horizontalScrollbar,
                                   s_Skin.verticalScrollbar, s_Skin.scrollView);
        }
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, false, false, horizontalScrollbar, verticalScrollbar, s_Skin.scrollView);
        }
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar)
        {
            return BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, null);
        }
        public static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                              GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background)
        {
            GUIUtility.CheckOnGUI();
            int id = GUIUtility.GetControlID(s_ScrollviewHint, FocusType.Passive);
            ScrollViewState state = (ScrollViewState)GUIUtility.GetStateObject(typeof(ScrollViewState), id);
            if (state.apply)
            {
                scrollPosition = state.scrollPosition;
                state.apply = false;
            }
            state.position = position;
            state.scrollPosition = scrollPosition;
            state.visibleRect = viewRect;
            state.visibleRect.width = position.width - verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
            state.visibleRect.height = position.height - horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
            s_ScrollViewStates.Push(state);
            Rect clip = new Rect(position);
            Event evt = Event.current;
            switch (evt.type)
            {
                case EventType.Layout:
                    GUIUtility.GetControlID(s_SliderHint, FocusType.Passive);
                    GUIUtility.GetControlID(s_RepeatButtonHint, FocusType.Passive);
                    GUIUtility.GetControlID(s_RepeatButtonHint, FocusType.Passive);
                    GUIUtility.GetControlID(s_SliderHint, FocusType.Passive);
                    GUIUtility.GetControlID(s_RepeatButtonHint, FocusType.Passive);
                    GUIUtility.GetControlID(s_RepeatButtonHint, FocusType.Passive);
                    break;
                case EventType.Used:
                    break;
                default:
                    {
                        bool needH = alwaysShowHorizontal, needV = alwaysShowVertical;
                        if (needH || viewRect.width > clip.width)
                        {
                            clip.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                            needH = true;
                        }
                        if (needV || viewRect.height > clip.height)
                        {
                            clip.width -= verticalScrollbar.fixedWidth + verticalScrollbar.margin.left;
                            needV = true;
                            if (!needH && viewRect.width > clip.width)
                            {
                                clip.height -= horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top;
                                needH = true;
                            }
                        }
                        if (evt.type == EventType.Repaint && background != null && background != GUIStyle.none)
                            background.Draw(position, position.Contains(evt.mousePosition), false, needH && needV, false);
                        if (needH)
                            scrollPosition.x = HorizontalScrollbar(new Rect(position.x, position.yMax - horizontalScrollbar.fixedHeight, clip.width,
                                                                            horizontalScrollbar.fixedHeight),
                                                                   scrollPosition.x, clip.width, 0, viewRect.width, horizontalScrollbar);
                        else
                        {
                            GUIUtility.GetControlID(s_SliderHint, FocusType.Passive);
                            GUIUtility.GetControlID(s_RepeatButtonHint, FocusType.Passive);
                            GUIUtility.GetControlID(s_RepeatButtonHint, FocusType.Passive);
                            scrollPosition.x = 0;
                        }
                        if (needV)
                            scrollPosition.y = VerticalScrollbar(new Rect(clip.xMax + verticalScrollbar.margin.left, clip.y, verticalScrollbar.fixedWidth,
                                                                          clip.height),
                                                                 scrollPosition.y, clip.height, 0, viewRect.height, verticalScrollbar);
                        else
                        {
                            GUIUtility.GetControlID(s_SliderHint, FocusType.Passive);
                            GUIUtility.GetControlID(s_RepeatButtonHint, FocusType.Passive);
                            GUIUtility.GetControlID(s_RepeatButtonHint, FocusType.Passive);
                            scrollPosition.y = 0;
                        }
                        break;
                    }
            }
            GUIClip.Push(clip, new Vector2(Mathf.Round(-scrollPosition.x - viewRect.x), Mathf.Round(-scrollPosition.y - viewRect.y)));
            return scrollPosition;
        }

        public static void EndScrollView()
        {
            ScrollViewState state = (ScrollViewState)s_ScrollViewStates.Peek();
            if (state.hasScrollTo)
            {
                Rect r = state.visibleRect;
                r.x += state.scrollPosition.x;
                r.y += state.scrollPosition.y;
                Vector2 pMax = GUIClip.Clip(new Vector2(state.scrollTo.xMax, state.scrollTo.yMax));
                Vector2 pMin = GUIClip.Clip(new Vector2(state.scrollTo.xMin, state.scrollTo.yMin));
                if (pMax.x > r.xMax)
                    state.scrollPosition.x += pMax.x - r.xMax;
                if (pMin.x < r.xMin)
                    state.scrollPosition.x -= r.xMin - pMin.x;
                if (pMax.y > r.yMax)
                    state.scrollPosition.y += pMax.y - r.yMax;
                if (pMin.y < r.yMin)
                    state.scrollPosition.y -= r.yMin - pMin.y;
                state.apply = true;
                state.hasScrollTo = false;
            }
            GUIUtility.CheckOnGUI();
            Event evt = Event.current;
            GUIClip.Pop(evt, evt.type);
            s_ScrollViewStates.Pop();
            if (evt.type == EventType.ScrollWheel && state.position.Contains(evt.mousePosition))
            {
                state.scrollPosition += evt.delta * 20.0f;
                state.apply = true;
                evt.Use();
            }
        }

        public static void ScrollTo(Rect position)
        {
            ScrollViewState state = (ScrollViewState)s_ScrollViewStates.Peek();
            Vector2 p = GUIClip.Unclip(new Vector2(position.xMin, position.yMin));
            Vector2 q = GUIClip.Unclip(new Vector2(position.xMax, position.yMax));
            if (!state.hasScrollTo)
            {
                state.hasScrollTo = true;
                state.scrollTo.xMin = p.x;
                state.scrollTo.yMin = p.y;
                state.scrollTo.xMax = q.x;
                state.scrollTo.yMax = q.y;
            }
            else
            {
                state.scrollTo.xMin = Math.Min(p.x, state.scrollTo.xMin);
                state.scrollTo.yMin = Math.Min(p.y, state.scrollTo.yMin);
                state.scrollTo.xMax = Math.Max(q.x, state.scrollTo.xMax);
                state.scrollTo.yMax = Math.Max(q.y, state.scrollTo.yMax);
            }
        }

        // [SECTION] Text fields

        // Text fields, password fields and text areas: the editing state lives in the TextEditor of the
        // field's control ID, so cursor and selection survive between passes.
        public static string TextField(Rect position, string text) { return DoTextField(position, text, -1, s_Skin.textField, false); }
        public static string TextField(Rect position, string text, int maxLength) { return DoTextField(position, text, maxLength, s_Skin.textField, false); }
        public static string TextField(Rect position, string text, GUIStyle style) { return DoTextField(position, text, -1, style, false); }
        public static string TextField(Rect position, string text, int maxLength, GUIStyle style) { return DoTextField(position, text, maxLength, style, false); }
        public static string TextField(Rect position, GUIContent content, int maxLength, GUIStyle style)
        {
            GUIContent temp = GUIContent.Temp(content.text, content.image);
            int id = GUIUtility.GetControlID(FocusType.Keyboard);
            HandleTextField(position, id, temp, false, maxLength, style);
            return temp.text;
        }
        public static string TextArea(Rect position, string text) { return DoTextField(position, text, -1, s_Skin.textArea, true); }
        public static string TextArea(Rect position, string text, int maxLength) { return DoTextField(position, text, maxLength, s_Skin.textArea, true); }
        public static string TextArea(Rect position, string text, GUIStyle style) { return DoTextField(position, text, -1, style, true); }
        public static string TextArea(Rect position, string text, int maxLength, GUIStyle style) { return DoTextField(position, text, maxLength, style, true); }

        private static string DoTextField(Rect position, string text, int maxLength, GUIStyle style, bool multiline)
        {
            GUIContent temp = GUIContent.Temp(text);
            int id = GUIUtility.GetControlID(FocusType.Keyboard);
            HandleTextField(position, id, temp, multiline, maxLength, style);
            return temp.text;
        }

        public static string PasswordField(Rect position, string password, char maskChar) { return PasswordField(position, password, maskChar, -1, s_Skin.textField); }
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength) { return PasswordField(position, password, maskChar, maxLength, s_Skin.textField); }
        public static string PasswordField(Rect position, string password, char maskChar, GUIStyle style) { return PasswordField(position, password, maskChar, -1, style); }
        public static string PasswordField(Rect position, string password, char maskChar, int maxLength, GUIStyle style)
        {
            EventType type = Event.current.type;
            string shown = type == EventType.Repaint || type == EventType.MouseDown ? new string(maskChar, password.Length) : password;
            GUIContent temp = GUIContent.Temp(shown);
            bool wasChanged = s_Changed;
            s_Changed = false;
            int id = GUIUtility.GetControlID(FocusType.Keyboard);
            HandleTextField(position, id, temp, false, maxLength, style);
            string result = s_Changed ? temp.text : password;
            s_Changed = wasChanged || s_Changed;
            return result;
        }

        internal static void HandleTextField(Rect position, int id, GUIContent content, bool multiline, int maxLength, GUIStyle style)
        {
            GUIUtility.CheckOnGUI();
            TextEditor editor = (TextEditor)GUIUtility.GetStateObject(typeof(TextEditor), id);
            editor.content.text = content.text;
            editor.SaveBackup();
            editor.position = position;
            editor.style = style;
            editor.multiline = multiline;
            editor.controlID = id;
            editor.ClampPos();
            Event evt = Event.current;
            bool textChanged = false;
            switch (evt.type)
            {
                case EventType.MouseDown:
                    if (position.Contains(evt.mousePosition))
                    {
                        GUIUtility.hotControl = id;
                        GUIUtility.keyboardControl = id;
                        editor.MoveCursorToPosition(evt.mousePosition);
                        GUISettings settings = s_Skin.settings;
                        if (evt.clickCount == 2 && settings.doubleClickSelectsWord)
                            editor.SelectCurrentWord();
                        else if (evt.clickCount == 3 && settings.tripleClickSelectsLine)
                            editor.SelectCurrentParagraph();
                        evt.Use();
                    }
                    break;
                case EventType.MouseDrag:
                    if (GUIUtility.hotControl == id)
                    {
                        editor.SelectToPosition(evt.mousePosition);
                        evt.Use();
                    }
                    break;
                case EventType.MouseUp:
                    ReleaseHotControl(id, evt);
                    break;
                case EventType.KeyDown:
                    if (GUIUtility.keyboardControl != id)
                        return;
                    if (editor.HandleKeyEvent(evt))
                    {
                        evt.Use();
                        textChanged = true;
                        content.text = editor.content.text;
                        break;
                    }
                    if (evt.keyCode == KeyCode.Tab || evt.character == '\t')
                        return;
                    char c = evt.character;
                    if (c == '\n' && !multiline)
                        return;
                    Font font = style.font;
                    if (!font)
                        font = s_Skin.font;
                    // Without any font (the skin's not loaded) printable characters are taken
                    if (c == '\n' || (c != 0 && (font != null ? font.HasCharacter(c) : c >= ' ')))
                    {
                        editor.Insert(c);
                        textChanged = true;
                    }
                    break;
                case EventType.Repaint:
                    if (GUIUtility.keyboardControl != id)
                        style.Draw(position, content, id, false);
                    else
                        editor.DrawCursor();
                    break;
            }
            if (textChanged)
            {
                s_Changed = true;
                content.text = editor.content.text;
                if (maxLength >= 0 && content.text.Length > maxLength)
                    content.text = content.text.Substring(0, maxLength);
                evt.Use();
            }
        }

        // [SECTION] Control names and focus

        // Names the next control for FocusControl.
        public static void SetNextControlName(string name) { GUIUtility.SetNextControlName(name); }
        // Gives keyboard focus to the named control; unknown names do nothing.
        public static void FocusControl(string name) { GUIUtility.FocusNamedControl(name); }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_UpdateColors(ref Color color, ref Color backgroundColor, ref Color contentColor);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_SetEnabled(bool enabled);
    }
}
