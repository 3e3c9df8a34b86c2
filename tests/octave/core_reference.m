## Runs a core routine without the host through the oscref tool, for
## bit-for-bit comparison with the plug-ins.
##   [u, v, a] = core_reference ("step", dt, zeta, T, p)
##   S = core_reference ("peaks", dt, zetas, periods, p)
##   S = core_reference ("peaks-scalar", dt, zetas, periods, p)   (the plain loop)
##   S = core_reference ("spectra", dt, zetas, periods, p)   (a struct as responsepeaks's)
##   S = core_reference ("spectra-scalar", dt, zetas, periods, p)   (the plain loop)
##   S = core_reference ("rotd", dt, zetas, periods, p1, p2, percentiles)
##   M = core_reference ("measures", dt, g, p)   (a 1-by-7 row: PGA PGV PGD CAV AI D5_75 D5_95)
##   M = core_reference ("pair-measures", dt, g, p1, p2, percentiles)   (nq-by-7)
function varargout = core_reference (routine, varargin)
  tool = getenv ("OSC_REF_TOOL");
  if (isempty (tool))
    error ("core_reference: OSC_REF_TOOL is not set");
  endif
  switch (routine)
    case "step"
      [dt, zeta, T, p] = varargin{:};
      data = [dt, zeta, T, p(:).'];
    case {"peaks", "peaks-scalar", "spectra", "spectra-scalar"}
      [dt, zetas, periods, p] = varargin{:};
      data = [dt, numel(zetas), numel(periods), numel(p), zetas(:).', periods(:).', p(:).'];
    case "rotd"
      [dt, zetas, periods, p1, p2, nn] = varargin{:};
      data = [dt, numel(zetas), numel(periods), numel(p1), numel(nn), zetas(:).', ...
              periods(:).', p1(:).', p2(:).', nn(:).'];
    case "measures"
      [dt, g, p] = varargin{:};
      data = [dt, g, p(:).'];
    case "pair-measures"
      [dt, g, p1, p2, nn] = varargin{:};
      data = [dt, g, numel(p1), numel(nn), p1(:).', p2(:).', nn(:).'];
  endswitch
  in = [tempname() ".bin"];
  out = [tempname() ".bin"];
  unwind_protect
    fid = fopen (in, "wb");
    fwrite (fid, data, "double");
    fclose (fid);
    [status, msg] = system (sprintf ("\"%s\" %s \"%s\" \"%s\"", tool, routine, in, out));
    if (status != 0)
      error ("core_reference: %s", msg);
    endif
    fid = fopen (out, "rb");
    result = fread (fid, Inf, "double").';
    fclose (fid);
  unwind_protect_cleanup
    unlink (in);
    if (exist (out, "file"))
      unlink (out);
    endif
  end_unwind_protect
  switch (routine)
    case "step"
      n = numel (p);
      varargout = {result(1:n), result(n+1:2*n), result(2*n+1:3*n)};
    case {"peaks", "peaks-scalar"}
      varargout = {reshape(result, numel (periods), numel (zetas))};
    case {"spectra", "spectra-scalar"}
      tables = reshape (result, numel (periods), numel (zetas), 5);
      S = struct ();
      names = {"SD", "PSV", "PSA", "SV", "SA"};
      for k = 1:5
        S.(names{k}) = tables(:, :, k);
      endfor
      varargout = {S};
    case "rotd"
      varargout = {reshape(result, [numel(periods), numel(zetas), numel(nn)])};
    case "measures"
      varargout = {result};
    case "pair-measures"
      varargout = {reshape(result, 7, numel (nn)).'};
  endswitch
endfunction
