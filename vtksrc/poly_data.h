/* Poly data: a table of per-point float components shown as VTK points, colours and cells. */
#ifndef VYR_VTK_POLY_DATA_H
#define VYR_VTK_POLY_DATA_H

#include <vector>

class vtkFloatArray;
class vtkPoints;
class vtkPolyData;
class vtkUnsignedCharArray;
class CAxes;
class CGlyphs;

/* The table is read in place: UpdatePoints and UpdateColors copy from it
 * and are rerun after its contents change. A component index that is not
 * below the component count reads as unset, so no read leaves the table. */
class CPolyData {
public:
    CPolyData();
    ~CPolyData();
    CPolyData(const CPolyData &) = delete;
    CPolyData &operator=(const CPolyData &) = delete;

    /* Takes the table; another point count resizes and drops the cells. */
    void SetData(float *data, int ncomp, int npoints, bool owns);
    /* 1 when the points were placed; 0 for an unset position component or no points. */
    int UpdatePoints();
    /* Lookup scalars or red-green-blue bytes become the point scalars; 1. */
    int UpdateColors();
    /* Smallest and largest value of comp, and the scale and offset that map
     * them to 0 and 255; nothing for a component that is not in the table. */
    void GetDataRange(int comp, float *range, float &scale, float &offset);
    /* One cell of VTK type over npts point indices; dropped when a point is
     * outside the table or has a coordinate that is not finite. */
    void AddCell(int type, int npts, int *ids);
    /* A new[] array of the cell's point indices (n their count), or null. */
    int *GetCellPointIds(int cell, int &n);
    void AddGlyphs(CGlyphs *glyphs);
    void RemoveGlyphs(CGlyphs *glyphs);

    /* Whether comp names a component of the table's rows. */
    bool HasComponent(int comp) const { return data && comp >= 0 && comp < ncomp; }
    /* Row i's component comp; 0 when comp is not in the table. */
    float Value(int i, int comp) const {
        return HasComponent(comp) ? data[i * ncomp + comp] : 0.0f;
    }

    int xcomp, ycomp, zcomp;           /* position components; -1 unset              */
    float *data;                       /* the point table, row by row                 */
    int ncomp;                         /* components per row                          */
    int npoints;                       /* rows                                        */
    bool ownsData;                     /* the table is freed with free                */
    int rcomp, gcomp, bcomp;           /* colour components; -1 gives 0               */
    int lookupComp;                    /* component through the lookup table; <0 RGB  */
    vtkPolyData *polyData;             /* owned                                       */
    vtkPoints *points;                 /* owned                                       */
    vtkFloatArray *lookupScalars;      /* one value per point, owned            */
    vtkUnsignedCharArray *colors;      /* three bytes per point, owned          */
    std::vector<CGlyphs *> glyphUsers; /* told when the points change       */
    CAxes *axes;                       /* shows these bounds; set and cleared by CAxes */
    bool rowsLent = false;             /* the rows came from a method unit's lent fields */
};

#endif
