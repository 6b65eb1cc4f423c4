$t
/* Generated from the editor's source template: the circuit's units are
 * built by main() (or by the procedures of its containers), joined as
 * the wires join them, and run for the given number of steps. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
$i
/* The parameters' option definitions, made into "$n.opt" by the makefile: */
#if 0
$a
#endif
$h
$p
${
      /* the run: VYR_STEPS in the environment overrides the step count */
      int iStep;
      const char *pcSteps = getenv("VYR_STEPS");
      if (pcSteps && atoi(pcSteps) > 0) iNumSteps = atoi(pcSteps);
      if (tLoadFile[0] && rux_load_circuit_data(tLoadFile, $u) < 0) {
         fprintf(stderr, "cannot load %s\n", tLoadFile);
         return 1;
      }
      for (iStep = 0; iStep < iNumSteps; iStep++) {
         if (bTrace) fprintf(stderr, "step %d\n", iStep + 1);
         exec_unit($u);
         if (!bNoAdapt) adapt_unit($u);
      }
      fflush(stdout);
      if (tSaveFile[0]) {
         /* the editor's data file of the circuit; a failed save fails the run */
         FILE *fpSave = fopen(tSaveFile, "w");
         int bSaved = fpSave && rux_save_circuit_data(fpSave, $u) == 0;
         if (fpSave && fclose(fpSave) != 0) bSaved = 0;
         if (!bSaved) {
            fprintf(stderr, "cannot save %s\n", tSaveFile);
            return 1;
         }
      }
$}
