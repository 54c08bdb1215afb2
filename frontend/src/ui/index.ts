import './base.css';
import './controls.css';
import './surfaces.css';
import './overlays.css';

export * from './ask';
export * from './Avatar';
export * from './Button';
export * from './ContextMenu';
export * from './Dialog';
export * from './feedback';
export * from './fields';
export * from './hooks';
export * from './hues';
export * from './layers';
export * from './layout';
export * from './toasts';
export * from './Spinner';
