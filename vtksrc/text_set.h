/* Text sets: 3D texts placed in the scene, by default facing the camera, and 2D texts at window positions, numbered from 1 in each list. */
#ifndef VYR_VTK_TEXT_SET_H
#define VYR_VTK_TEXT_SET_H

#include <vector>

class vtkActor;
class vtkCamera;
class vtkPolyDataMapper;
class vtkTextActor;
class vtkVectorText;
class CRender;

/* One 3D text: its geometry, mapper and actor, owned by the set. */
struct CTextElem {
    vtkVectorText *source;
    vtkPolyDataMapper *mapper;
    vtkActor *actor; /* a follower of the camera unless the mode says otherwise */
};

/* Mode bits of new 2D texts; with no family bit VTK's default family stays. */
enum {
    RUX_TEXT_ARIAL = 0x02,
    RUX_TEXT_TIMES = 0x04,
    RUX_TEXT_COURIER = 0x08,
    RUX_TEXT_BOLD = 0x10,
};

class CText {
public:
    CText();
    ~CText();
    CText(const CText &) = delete;
    CText &operator=(const CText &) = delete;

    /* Texts already present stay in the engine they were added to. */
    void SetRender(CRender *render);
    /* The new text's number, or -1 for a coordinate that is not finite. */
    int AddText(float x, float y, float z, const char *text);
    /* y counts from the top of an open window. */
    int AddText2D(float x, float y, const char *text);
    void Remove();
    void Remove2D();
    /* Per-text setters; numbers outside 1..count are ignored. */
    void SetString(int i, const char *text);
    void SetString2D(int i, const char *text);
    void SetScale(int i, float s);
    void SetColor(int i, float r, float g, float b);
    void SetPos(int i, float x, float y, float z);

    std::vector<CTextElem *> texts3D;
    std::vector<vtkTextActor *> texts2D;
    CRender *engine;
    vtkCamera *camera;      /* the engine's active camera; followers face it  */
    float red, green, blue; /* colour of new texts                          */
    float scale;            /* size of new 3D texts; font size of new 2D ones */
    int count3D, count2D;
    int mode; /* 0: 3D texts follow the camera; 2D font bits    */
};

#endif
