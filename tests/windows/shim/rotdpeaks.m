## rotdpeaks run through the stand-in host's harness (see standin_call).
function varargout = rotdpeaks (varargin)
  varargout = standin_call ("rotdpeaks", nargout, varargin{:});
endfunction
