// Combines, when its object starts, the meshes of all its visible pieces (its own and its descendants')
// into one mesh per material: the pieces' renderers go off, and each material's combined mesh is drawn
// by the object's own renderer when there is one material, else by a new child object per material.
using System.Collections.Generic;
using KreloEngine;

public class ChildMeshCombiner : MonoBehaviour
{
    public bool useStrips = true;

    void Start()
    {
        Matrix4x4 toLocal = transform.worldToLocalMatrix;
        // Materials in order of first use, so the children come out in a fixed order.
        List<Material> materials = new List<Material>();
        Dictionary<Material, List<MeshCombineUtility.MeshInstance>> groups =
            new Dictionary<Material, List<MeshCombineUtility.MeshInstance>>();
        foreach (Component found in GetComponentsInChildren(typeof(MeshFilter)))
        {
            MeshFilter filter = (MeshFilter)found;
            Renderer r = (Renderer)filter.GetComponent(typeof(Renderer));
            MeshCombineUtility.MeshInstance instance = new MeshCombineUtility.MeshInstance();
            instance.sourceMesh = filter.sharedMesh;
            if (r == null || !r.enabled || instance.sourceMesh == null)
                continue;
            instance.placement = toLocal * filter.transform.localToWorldMatrix;
            Material[] shared = r.sharedMaterials;
            for (int m = 0; m < shared.Length; m++)
            {
                if (shared[m] == null)
                {
                    Debug.LogWarning(GameTexts.CombineSkippedEmptySlot + filter.gameObject.name + " slot " + m, this);
                    continue;
                }
                instance.subMeshSlot = System.Math.Min(m, instance.sourceMesh.subMeshCount - 1);
                List<MeshCombineUtility.MeshInstance> list;
                if (!groups.TryGetValue(shared[m], out list))
                {
                    list = new List<MeshCombineUtility.MeshInstance>();
                    groups.Add(shared[m], list);
                    materials.Add(shared[m]);
                }
                list.Add(instance);
            }
            r.enabled = false;
        }

        foreach (Material material in materials)
        {
            MeshCombineUtility.MeshInstance[] instances = groups[material].ToArray();
            GameObject holder = gameObject;
            if (materials.Count != 1)
            {
                holder = new GameObject(GameTexts.CombinedChildName);
                holder.transform.parent = transform;
                holder.transform.localScale = new Vector3(1, 1, 1);
                holder.transform.localRotation = Quaternion.identity;
                holder.transform.localPosition = new Vector3(0, 0, 0);
            }
            MeshFilter target = (MeshFilter)holder.GetComponent(typeof(MeshFilter));
            if (target == null)
                target = (MeshFilter)holder.AddComponent(typeof(MeshFilter));
            Renderer renderer = (Renderer)holder.GetComponent(GameTexts.MeshRendererClass);
            if (renderer == null)
                renderer = (Renderer)holder.AddComponent(GameTexts.MeshRendererClass);
            renderer.material = material;
            target.mesh = MeshCombineUtility.Combine(instances, useStrips);
            renderer.enabled = true;
        }
    }
}
