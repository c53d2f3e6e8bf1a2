// Formats exceptions and stack traces for the log: every frame that knows its source carries
// "(at path:line)", with paths under the project folder made relative, which the host reads back.
using System;
using System.Collections;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace KreloEngine
{
    public class StackTraceUtility
    {
        private const string kInitialProjectFolder = "";
        private static string projectFolder = kInitialProjectFolder;

        private static readonly string[] kRuntimeFramePrefixes = {
            "System.Reflection.", "System.RuntimeMethodHandle", "System.Delegate", "(wrapper ",
            "System.Runtime.", "System.MulticastDelegate" };

        static StackTraceUtility() { projectFolder = kInitialProjectFolder; }

        internal static void SetProjectFolder(string folder)
        {
            projectFolder = string.IsNullOrEmpty(folder) ? folder : folder + "/";
        }

        public static string ExtractStackTrace()
        {
            return FormatStackTrace(new StackTrace(1, true));
        }

        internal static string ExtractStringFromException(object exceptionObject)
        {
            Exception e = exceptionObject as Exception;
            if (e == null)
                throw new ArgumentException("ExtractStringFromException called with a non-exception");
            Exception m = e.InnerException != null ? e.InnerException : e;
            string message = m.Message == null ? "" : m.Message;
            string trace = m.StackTrace == null ? "" : m.StackTrace;
            StringBuilder builder = new StringBuilder(trace.Length + message.Length + 100);
            builder.Append(m.GetType().Name);
            if (message.Trim().Length != 0)
            {
                builder.Append(": ");
                builder.Append(message);
            }
            if (message.IndexOf('\n') >= 0)
                builder.Append("\n");
            builder.Append("\n");
            StringBuilder traces = new StringBuilder();
            for (Exception x = e; x != null; x = x.InnerException)
            {
                if (x.StackTrace != null)
                {
                    traces.Append(x.StackTrace);
                    traces.Append("\n");
                }
            }
            builder.Append(TidyStackTraceText(traces.ToString()));
            builder.Append(FormatStackTrace(new StackTrace(1, true)));
            return builder.ToString();
        }

        internal static bool IsRuntimeFrameLine(object line)
        {
            string text = (string)line;
            foreach (string prefix in kRuntimeFramePrefixes)
            {
                if (text.StartsWith(prefix))
                    return true;
            }
            return false;
        }

        internal static string TidyStackTraceText(string text)
        {
            ArrayList lines = new ArrayList();
            foreach (string raw in text.Split('\n'))
            {
                if (raw.StartsWith("\n"))
                    continue;
                string line = raw.Trim();
                if (line.Length == 0 || line.StartsWith("--- End of inner") || line.Contains("KreloEngine.StackTraceUtility:")
                    || line.Contains("(wrapper managed-to-native)") || line.Contains("(wrapper runtime-invoke)"))
                    continue;
                if (line.StartsWith("at "))
                    line = line.Substring(3);
                int d = line.IndexOf(" [0x");
                int f = line.IndexOf("]", d < 0 ? 0 : d);
                if (d >= 0 && f > d)
                    line = line.Remove(d, f - d + 1);
                if (projectFolder.Length != 0)
                    line = line.Replace(projectFolder, "");
                int at = line.IndexOf(" in ");
                if (at >= 0)
                {
                    line = line.Remove(at, 4);
                    line = line.Insert(at, " (at ");
                    line = line + ")";
                }
                lines.Add(line);
            }
            return JoinStackTraceLines(lines);
        }

        internal static string JoinStackTraceLines(ArrayList lines)
        {
            if (lines.Count > 0 && ((string)lines[lines.Count - 1]).StartsWith("KreloEngine.SetupCoroutine:"))
            {
                lines.RemoveAt(lines.Count - 1);
                while (lines.Count > 0 && ((string)lines[lines.Count - 1]).StartsWith("System.Reflection."))
                    lines.RemoveAt(lines.Count - 1);
            }
            else if (lines.Count > 0 && ((string)lines[lines.Count - 1]).StartsWith("(wrapper runtime-invoke)"))
            {
                lines.RemoveAt(lines.Count - 1);
            }
            for (int i = 0; i < lines.Count; i++)
            {
                if (!IsRuntimeFrameLine(lines[i]))
                    continue;
                int end = i;
                while (end + 1 < lines.Count && IsRuntimeFrameLine(lines[end + 1]))
                    end++;
                lines.RemoveRange(i, end - i);
            }
            StringBuilder builder = new StringBuilder(lines.Count * 100);
            foreach (string line in lines)
            {
                builder.Append(line);
                builder.Append("\n");
            }
            return builder.ToString();
        }

        internal static string FormatStackTrace(StackTrace stackTrace)
        {
            ArrayList lines = new ArrayList();
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null || method.DeclaringType == null)
                    continue;
                Type type = method.DeclaringType;
                StringBuilder line = new StringBuilder(255);
                if (!string.IsNullOrEmpty(type.Namespace))
                {
                    line.Append(type.Namespace);
                    line.Append(".");
                }
                line.Append(type.Name);
                line.Append(":");
                line.Append(method.Name);
                line.Append("(");
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        line.Append(", ");
                    line.Append(parameters[p].ParameterType.Name);
                }
                line.Append(")");
                string file = frame.GetFileName();
                if (file != null)
                {
                    line.Append(" (at ");
                    if (projectFolder.Length != 0 && file.StartsWith(projectFolder))
                        file = file.Substring(projectFolder.Length);
                    line.Append(file);
                    line.Append(":");
                    line.Append(frame.GetFileLineNumber());
                    line.Append(")");
                }
                lines.Add(line.ToString());
            }
            return JoinStackTraceLines(lines);
        }
    }
}
