// The automatic-layout state of every script and every GUI window between events: in the layout
// event the tree of groups is built, at the end of that pass it is measured and placed, and the
// events after it replay the same tree. Also the layout options' makers.
using System;
using System.Collections;
using System.Collections.Generic;

namespace KreloEngine
{
    public class GUILayoutUtility
    {
        internal sealed class LayoutCache
        {
            internal GUILayoutGroup topLevel = new GUILayoutGroup();
            internal Stack layoutGroups = new Stack();
            internal GUILayoutGroup windows = new GUILayoutGroup();
            internal LayoutCache() { layoutGroups.Push(topLevel); }
        }

        // Keyed by script instance or window ID; a generic table, so a lookup boxes no key.
        internal static Dictionary<int, LayoutCache> s_StoredLayouts = new Dictionary<int, LayoutCache>();
        internal static Dictionary<int, LayoutCache> s_StoredWindows = new Dictionary<int, LayoutCache>();
        internal static GUILayoutGroup s_TopLevel;
        internal static Stack s_LayoutGroups = new Stack();
        internal static GUILayoutGroup s_WindowsGroup;
        internal static GUIStyle s_SpaceStyle = new GUIStyle();

        // The script's cache last selected: a pass selects it up to three times.
        private static int s_SelectedLayoutID;
        private static LayoutCache s_SelectedLayout;

        internal static LayoutCache SelectIDList(int instanceID, bool isWindow)
        {
            LayoutCache cache = !isWindow && s_SelectedLayout != null && s_SelectedLayoutID == instanceID ? s_SelectedLayout : null;
            if (cache == null)
            {
                Dictionary<int, LayoutCache> table = isWindow ? s_StoredWindows : s_StoredLayouts;
                if (!table.TryGetValue(instanceID, out cache))
                {
                    cache = new LayoutCache();
                    table[instanceID] = cache;
                }
                if (!isWindow)
                {
                    s_SelectedLayoutID = instanceID;
                    s_SelectedLayout = cache;
                }
            }
            s_LayoutGroups = cache.layoutGroups;
            s_TopLevel = cache.topLevel;
            s_WindowsGroup = cache.windows;
            return cache;
        }

        // A destroyed script's layout (not a window's).
        internal static void ForgetLayout(int instanceID)
        {
            s_StoredLayouts.Remove(instanceID);
            if (s_SelectedLayoutID == instanceID)
                s_SelectedLayout = null;
        }

        // Starts a script's layout: a layout event builds a new tree, the other events replay it.
        internal static void Begin(int instanceID) { BeginCache(SelectIDList(instanceID, false), false, null, null); }

        internal static void BeginWindow(int windowID, GUIStyle style, GUILayoutOption[] options)
        {
            BeginCache(SelectIDList(windowID, true), true, style, options);
        }

        private static void BeginCache(LayoutCache cache, bool isWindow, GUIStyle style, GUILayoutOption[] options)
        {
            if (Event.current.m_Type == (int)EventType.Layout)
            {
                // The last layout's groups, reset: the tree is built anew in them.
                GUILayoutGroup root = cache.topLevel;
                root.Reset();
                if (isWindow)
                {
                    root.style = style;
                    if (options != null)
                        root.ApplyOptions(options);
                }
                cache.topLevel = s_TopLevel = root;
                cache.layoutGroups.Clear();
                cache.layoutGroups.Push(root);
                cache.windows.Reset();
                s_WindowsGroup = cache.windows;
            }
            s_TopLevel = cache.topLevel;
            s_LayoutGroups = cache.layoutGroups;
            s_WindowsGroup = cache.windows;
        }

        internal static void Layout()
        {
            if (Event.current.m_Type == (int)EventType.Layout)
                LayoutFromRoot();
        }

        internal static void LayoutFromRoot()
        {
            if (s_TopLevel.windowID == -1)
            {
                s_TopLevel.CalcWidth();
                s_TopLevel.SetHorizontal(0, Math.Min((float)Screen.width, s_TopLevel.maxWidth));
                s_TopLevel.CalcHeight();
                s_TopLevel.SetVertical(0, Math.Min((float)Screen.height, s_TopLevel.maxHeight));
            }
            else
                LayoutSingleGroup(s_TopLevel);
            LayoutFreeGroup(s_WindowsGroup);
        }

        internal static void LayoutFreeGroup(GUILayoutGroup toplevel)
        {
            foreach (GUILayoutEntry entry in toplevel.entries)
                LayoutSingleGroup((GUILayoutGroup)entry);
            toplevel.ResetCursor();
        }

        internal static void LayoutSingleGroup(GUILayoutGroup group)
        {
            if (!group.isWindow)
            {
                float minWidth = group.minWidth, maxWidth = group.maxWidth;
                group.CalcWidth();
                group.SetHorizontal(group.rect.x, Mathf.Clamp(group.maxWidth, minWidth, maxWidth));
                float minHeight = group.minHeight, maxHeight = group.maxHeight;
                group.CalcHeight();
                group.SetVertical(group.rect.y, Mathf.Clamp(group.maxHeight, minHeight, maxHeight));
                return;
            }
            GUI._Window window = GUI._Window.FindWindow(group.windowID);
            if (window == null)
                return;
            group.CalcWidth();
            group.SetHorizontal(window.rect.x, Mathf.Clamp(window.rect.width, group.minWidth, group.maxWidth));
            group.CalcHeight();
            group.SetVertical(window.rect.y, Mathf.Clamp(window.rect.height, group.minHeight, group.maxHeight));
            if (group.rect != window.rect)
            {
                window.rect = group.rect;
                window.moved = true;
            }
        }

        // The shared style of layout spaces; never stretching.
        internal static GUIStyle spaceStyle
        {
            get
            {
                s_SpaceStyle.stretchWidth = false;
                return s_SpaceStyle;
            }
        }
    }

    // The layout options' makers.
    public sealed class GUILayout
    {
        public static GUILayoutOption Width(float width) { return GUILayoutSize.Width(width); }
        public static GUILayoutOption Height(float height) { return GUILayoutSize.Height(height); }
    }
}
