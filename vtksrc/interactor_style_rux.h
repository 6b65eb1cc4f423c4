/* The toolkit interactor style: VTK's switch of joystick and trackball, camera and actor styles, with the folder's own keys and its key and mouse user events. */
#ifndef VYR_VTK_INTERACTOR_STYLE_RUX_H
#define VYR_VTK_INTERACTOR_STYLE_RUX_H

#include <vtkInteractorStyleSwitch.h>

class vtkCallbackCommand;

/* Bits of the event mask (which mouse events invoke the mouse user event)
 * and of the button state. */
enum : unsigned int {
    RUX_MASK_MOVE = 0x01,        /* mouse moves                                  */
    RUX_MASK_LEFT_DOWN = 0x02,   /* left button down; state: left button held    */
    RUX_MASK_LEFT_UP = 0x04,     /* left button up                               */
    RUX_MASK_MIDDLE_DOWN = 0x08, /* middle button down; state: middle held       */
    RUX_MASK_MIDDLE_UP = 0x10,   /* middle button up                             */
    RUX_MASK_RIGHT_DOWN = 0x20,  /* right button down; state: right held         */
    RUX_MASK_RIGHT_UP = 0x40,    /* right button up                              */
    RUX_MASK_ALL = 0x7F
};

class vtkInteractorStyleRux : public vtkInteractorStyleSwitch {
public:
    static vtkInteractorStyleRux *New();
    vtkTypeMacro(vtkInteractorStyleRux, vtkInteractorStyleSwitch);

    void SetMask(unsigned int mask) { EventMask = mask; }
    unsigned int GetMask() const { return EventMask; }
    int GetLeftButton() const { return (ButtonState & RUX_MASK_LEFT_DOWN) ? 1 : 0; }
    int GetMiddleButton() const { return (ButtonState & RUX_MASK_MIDDLE_DOWN) ? 1 : 0; }
    int GetRightButton() const { return (ButtonState & RUX_MASK_RIGHT_DOWN) ? 1 : 0; }
    int IsACameraStyle();
    int IsAJoystickStyle();

    /* Mouse events reach this style (for the user events) and the current
     * sub-style (for the motion); keys reach this style alone. */
    void SetInteractor(vtkRenderWindowInteractor *interactor) override;
    void OnChar() override;
    void OnMouseMove() override;
    void OnLeftButtonDown() override;
    void OnLeftButtonUp() override;
    void OnMiddleButtonDown() override;
    void OnMiddleButtonUp() override;
    void OnRightButtonDown() override;
    void OnRightButtonUp() override;

protected:
    vtkInteractorStyleRux();
    ~vtkInteractorStyleRux() override;

    unsigned int ButtonState = 0;
    unsigned int EventMask = RUX_MASK_ALL;
    vtkCallbackCommand *MouseCommand = nullptr; /* hears the mouse events, passive */

private:
    void Report(unsigned int bit);
    void Press(unsigned int bit);
    void Release(unsigned int bit, unsigned int held);
    vtkInteractorStyleRux(const vtkInteractorStyleRux &) = delete;
    void operator=(const vtkInteractorStyleRux &) = delete;
};

#endif
