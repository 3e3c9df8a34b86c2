## Runs the test blocks of one file and returns 0 when all passed, 1
## otherwise. With a true second argument, for files whose tests read the
## real records: 77 (CTest's skip code here) when all that ran passed but the
## records' folder (OSC_DATA_DIR) is absent, so that the run says the real
## records were not tried.
function status = run_test_file (file, reads_records = false)
  [npass, ntest] = test (file, "normal", stdout);
  printf ("%s: %d of %d tests passed\n", file, npass, ntest);
  status = double (ntest == 0 || npass != ntest);
  if (status == 0 && reads_records && ! isfolder (getenv ("OSC_DATA_DIR")))
    printf ("skipped in part: no folder %s of real records\n", getenv ("OSC_DATA_DIR"));
    status = 77;
  endif
endfunction
